#include "DragOutSource.h"

DragOutSource::DragOutSource()
{
    startDrag = [this] (const juce::StringArray& files)
    { juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, this); };
}

void DragOutSource::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void DragOutSource::mouseDrag (const juce::MouseEvent& e)
{
    auto* window = getTopLevelComponent();
    if (dragStarted || fileToDrag == nullptr || window->getLocalBounds().toFloat().contains (window->getLocalPoint (this, e.position)))
        return;

    dragStarted = true;
    if (const auto file = fileToDrag(); file.existsAsFile())
        startDrag ({ file.getFullPathName() });
}
