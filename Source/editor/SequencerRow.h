#pragma once

#include "editor/DragOutSource.h"
#include "editor/MIDIMappableControls.h"
#include "editor/ParameterAttachments.h"
#include "gui/TwoWaySwitch.h"

#include <array>
#include <memory>

// The row under the pattern grid: the pattern's LENGTH, the sequencer's STEP
// RATE, SWING, FILL RATE and TEMPO, the MIDI handle (drag it out of the window
// to take the pattern into a DAW), the page of a long pattern and the EDIT
// button. Its controls are children of the view, placed in its coordinates.
class ValueBox;

class SequencerRow
{
public:
    SequencerRow (juce::Component& view, ParameterAttachments&, juce::ChangeListener* learnManager);
    ~SequencerRow();

    void layOut();
    void paintCaptions (juce::Graphics&) const;

    // What the row shows of the pattern, without notifications.
    void showLength (int length);
    void showPages (int numPages, int page);

    std::function<void (int length, bool newTransaction)> onLengthChanged;
    std::function<void (int page)> onPageChosen;
    std::function<void()> onEditClicked;
    std::function<juce::File()> midiFileToDrag;

    juce::Component& editButton() noexcept { return edit; }

private:
    class MidiHandle;

    std::unique_ptr<ValueBox> lengthBox;
    std::array<std::unique_ptr<ValueBox>, 4> sequencerBoxes; // STEP RATE, SWING, FILL RATE, TEMPO
    std::unique_ptr<MidiHandle> midiHandle;
    nvks::gui::TwoWaySwitch pageSwitch { "1-16", "17-32" };
    juce::TextButton edit { "EDIT" };
    bool lengthDragging = false, lengthDragStarted = false;
    const juce::Font captionFont { 10.0f };
};
