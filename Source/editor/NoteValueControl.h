#pragma once

#include "editor/ParameterAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VelmorinAudioProcessor;

namespace velmorin
{
// Shows a parameter holding a MIDI note number as a note name ("C2", "A#4");
// dragging over the name drags an invisible slider, which the owner attaches
// to the parameter with the window's other controls.
class NoteValueControl : public juce::Component
{
public:
    NoteValueControl (VelmorinAudioProcessor& processor, const juce::String& parameterId, const juce::Colour& textColour);
    ~NoteValueControl() override;

    void attach (ParameterAttachments&);

    // Shows the parameter's current note; the owner calls it periodically.
    void updateText();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getText() const { return label.getText(); }

private:
    const std::atomic<float>* plainValue;
    juce::String parameterId;
    int shownNote = -1;
    juce::Colour textColour;
    juce::Slider slider;
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValueControl)
};
}
