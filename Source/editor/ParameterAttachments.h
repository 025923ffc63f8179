#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Binds the window's controls to their parameters, as the framework's
// attachments do, with one difference: the controls read their parameters when
// the window's timer calls refresh() instead of listening to them. A listening
// attachment is called on the thread that changes the parameter, and on the
// audio thread (host automation, a mapped MIDI controller) it would take a lock
// and post a message there. Edits of a control reach its parameter at once, as
// gestures the host and the undo history see. Each control's component ID
// becomes its parameter's ID, even when no such parameter exists (then it is
// not bound). One object serves the whole window.
class ParameterAttachments
{
public:
    explicit ParameterAttachments (juce::AudioProcessorValueTreeState& parameters);
    ~ParameterAttachments();

    void addSlider (juce::Slider&, const juce::String& parameterID);
    void addButton (juce::Button&, const juce::String& parameterID);
    void addComboBox (juce::ComboBox&, const juce::String& parameterID);

    // Shows every parameter that changed since the last look in its control.
    // A look at an unchanged parameter is one load and compare, through the
    // pointer kept when the control was bound.
    void refresh();

private:
    struct Binding;
    struct SliderBinding;
    struct ButtonBinding;
    struct ComboBoxBinding;

    template <typename Bound, typename Control>
    void add (Control&, const juce::String& parameterID);

    juce::AudioProcessorValueTreeState* parameters;
    std::vector<std::unique_ptr<Binding>> bindings;

    JUCE_DECLARE_NON_COPYABLE (ParameterAttachments)
};
