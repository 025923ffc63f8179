/*
 * Gives the mappable knob, button and combo box their Alt-click learn menu, and makes knobs and
 * toggles in a part's colour. A choice in the menu only raises a flag on the control and
 * broadcasts a change; the listener that bindMappable added does the rest.
 */
#include "MIDIMappableControls.h"

namespace velmorin
{
// The callers pass the same object as control and as target, so the safe pointer to the control
// also covers the plain reference to the target.
void showLearnMenu (juce::Component& control, MIDITarget& target)
{
    // The host may close the editor while the menu is open.
    juce::Component::SafePointer<juce::Component> safeControl (&control);
    auto request = [safeControl, &target] (bool MIDITarget::*flag)
    {
        if (safeControl == nullptr)
            return;
        // The flag has to be up before the broadcast, since it is all that tells the listener
        // which item was chosen.
        target.*flag = true;
        target.sendChangeMessage();
    };

    juce::PopupMenu menu;
    menu.addItem ("ASSIGN TO LAST CC", [request] { request (&MIDITarget::assignRequested); });
    menu.addItem ("CLEAR CC MAPPING", [request] { request (&MIDITarget::clearRequested); });
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&control)
                            .withMousePosition()
                            .withMinimumWidth (60));
}

void NvksKnob::mouseDown (const juce::MouseEvent& e)
{
    // A knob without a parameter ID has nothing to map, so Alt-click then falls through to normal
    // dragging.
    if (e.mods.isAltDown() && paramID.isNotEmpty())
        showLearnMenu (*this, *this);
    else
        nvks::gui::KnobControl::mouseDown (e);
}

void NvksButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        showLearnMenu (*this, *this);
    else
        nvks::gui::IconButtonControl::mouseDown (e);
}

void NvksComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        showLearnMenu (*this, *this);
    else
        juce::ComboBox::mouseDown (e);
}

std::unique_ptr<NvksKnob> MappableControlFactory::makeKnob() const
{
    auto knob = std::make_unique<NvksKnob>();
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setRange (0.0, 1.0, 0.001);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setColour (juce::Slider::rotarySliderFillColourId, partColour);
    knob->setWantsKeyboardFocus (false);
    return knob;
}

std::unique_ptr<NvksButton> MappableControlFactory::makeIconButton (const void* svgData, size_t size) const
{
    auto button = nvks::gui::IconButtonControl::fromSvg<NvksButton> (svgData, size, partColour);
    button->setWantsKeyboardFocus (false);
    button->setClickingTogglesState (true);
    return button;
}
}
