#pragma once

#include "editor/ParameterAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VelmorinAudioProcessor;

namespace velmorin
{
// Shows a parameter holding a MIDI note number as a note name ("C2", "A#4");
// dragging over the name drags an invisible slider attached to the parameter.
class NoteValueControl : public juce::Component
{
public:
    NoteValueControl (VelmorinAudioProcessor& processor, const juce::String& parameterId, const juce::Colour& textColour);
    ~NoteValueControl() override;

    // Shows the parameter's current note; the owner calls it periodically.
    void updateText();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getText() const { return label.getText(); }

private:
    VelmorinAudioProcessor& processor;
    juce::Colour textColour;
    juce::Slider slider;
    juce::Label label;
    ParameterAttachments attachments;
    juce::String parameterId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteValueControl)
};
}
