#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Keeps a component's parameter attachments alive; each control's component
// ID becomes its parameter's ID, even when no such parameter exists (then no
// attachment is made).
class ParameterAttachments
{
public:
    explicit ParameterAttachments (juce::AudioProcessorValueTreeState& parameters);
    ~ParameterAttachments();

    void addSlider (juce::Slider&, const juce::String& parameterID);
    void addButton (juce::Button&, const juce::String& parameterID);
    void addComboBox (juce::ComboBox&, const juce::String& parameterID);

private:
    using Tree = juce::AudioProcessorValueTreeState;

    template <typename Attachment, typename Control>
    void add (std::vector<std::unique_ptr<Attachment>>& list, Control& control, const juce::String& parameterID)
    {
        control.setComponentID (parameterID);
        list.push_back (parameters->getParameter (parameterID) != nullptr
                            ? std::make_unique<Attachment> (*parameters, parameterID, control)
                            : nullptr);
    }

    juce::AudioProcessorValueTreeState* parameters;
    std::vector<std::unique_ptr<Tree::SliderAttachment>> sliders;
    std::vector<std::unique_ptr<Tree::ButtonAttachment>> buttons;
    std::vector<std::unique_ptr<Tree::ComboBoxAttachment>> comboBoxes;

    JUCE_DECLARE_NON_COPYABLE (ParameterAttachments)
};
