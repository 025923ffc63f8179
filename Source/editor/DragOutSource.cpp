#include "DragOutSource.h"

DragOutSource::DragOutSource()
{
    startDrag = [this] (const juce::StringArray& uris) { juce::DragAndDropContainer::performExternalDragDropOfFiles (uris, false, this); };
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
    // The framework's X11 drag puts paths into its URI list as they are, and a
    // drop target reads a space or a % in a name as escapes: it gets URIs.
    if (const auto file = fileToDrag(); file.existsAsFile())
        startDrag ({ juce::URL (file).toString (false) });
}
