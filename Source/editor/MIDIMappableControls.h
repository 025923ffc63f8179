#pragma once

#include "editor/ParameterAttachments.h"
#include "gui/IconButtonControl.h"
#include "gui/KnobControl.h"

#include <memory>

namespace velmorin
{
// A control the user can map to a MIDI controller. The Alt-click menu only
// records the request and broadcasts a change; the MIDI learn manager, which
// listens, acts on the map and clears the flag.
class MIDITarget : public juce::ChangeBroadcaster
{
public:
    ~MIDITarget() override = default;

    juce::String paramID;
    bool assignRequested = false;
    bool clearRequested = false;
};

// The Alt-click menu of a mappable control: ASSIGN TO LAST CC, CLEAR CC MAPPING.
void showLearnMenu (juce::Component& control, MIDITarget&);

class NvksKnob : public nvks::gui::KnobControl, public MIDITarget
{
public:
    // Alt-click opens the learn menu once the knob knows its parameter.
    void mouseDown (const juce::MouseEvent&) override;
};

class NvksButton : public nvks::gui::IconButtonControl, public MIDITarget
{
public:
    using nvks::gui::IconButtonControl::IconButtonControl;

    void mouseDown (const juce::MouseEvent&) override;
};

class NvksComboBox : public juce::ComboBox, public MIDITarget
{
public:
    void mouseDown (const juce::MouseEvent&) override;
};

// Shows a mappable knob, toggle or choice, attaches it to its parameter and lets the
// MIDI learn manager (when there is one) hear its requests.
template <typename Control>
void bindMappable (juce::Component& parent, Control& control, ParameterAttachments& attachments,
                   const juce::String& parameterId, juce::ChangeListener* learnManager)
{
    parent.addAndMakeVisible (control);
    if constexpr (std::is_base_of_v<juce::Slider, Control>)
        attachments.addSlider (control, parameterId);
    else if constexpr (std::is_base_of_v<juce::ComboBox, Control>)
        attachments.addComboBox (control, parameterId);
    else
        attachments.addButton (control, parameterId);
    control.paramID = parameterId;
    if (learnManager != nullptr)
        control.addChangeListener (learnManager);
}

// Makes the mappable controls of one part's control group, in its colour.
struct MappableControlFactory
{
    std::unique_ptr<NvksKnob> makeKnob() const;

    // A toggle showing the icon in white when off and in the part colour when
    // on or pressed.
    std::unique_ptr<NvksButton> makeIconButton (const void* svgData, size_t size) const;

    juce::Colour partColour;
};
}
