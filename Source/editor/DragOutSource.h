#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A part of the window that hands files to other programs (a DAW's track, a
// file manager): a press on it dragged out of the window starts an external
// drag of the file `fileToDrag` writes at that moment, once per press. A press
// that stays inside the window is a click, and writes nothing.
class DragOutSource : public juce::Component
{
public:
    DragOutSource();

    // Message thread, as the pointer leaves the window: the file to hand
    // over, or a non-file (when it could not be written) to drag nothing.
    std::function<juce::File()> fileToDrag;

    // Starts the drag of the files, given as file URIs: the framework's
    // external drag and drop (X11 on Linux) unless a test watches in its place.
    std::function<void (const juce::StringArray& uris)> startDrag;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    bool dragStarted = false;
};
