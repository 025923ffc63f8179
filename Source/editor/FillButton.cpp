#include "FillButton.h"

namespace
{
const juce::Colour lit (0xff2660a4); // the toolkit's value colour
}

FillButton::FillButton (juce::RangedAudioParameter& fillSwitch, juce::UndoManager& um)
    : juce::TextButton ("FILL"), parameter (fillSwitch), undoManager (um)
{
    setTitle ("Fill");
    setWantsKeyboardFocus (false);
    setClickingTogglesState (true); // the mouse's presses are its own, below
    setColour (juce::TextButton::buttonOnColourId, lit);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

// A window closed while FILL is held lets go of it.
FillButton::~FillButton()
{
    release();
}

void FillButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        velmorin::showLearnMenu (*this, *this);
        return;
    }
    if (e.mods.isShiftDown())
    {
        latch();
        return;
    }

    // One gesture from press to release, which the host records as one.
    held = true;
    undoManager.beginNewTransaction();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (1.0f);
    setToggleState (true, juce::dontSendNotification);
}

void FillButton::mouseUp (const juce::MouseEvent&)
{
    release();
}

void FillButton::release()
{
    if (! held)
        return;
    held = false;
    parameter.setValueNotifyingHost (0.0f);
    parameter.endChangeGesture();
    setToggleState (false, juce::dontSendNotification);
}

void FillButton::latch()
{
    const auto on = parameter.getValue() < 0.5f;
    undoManager.beginNewTransaction();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (on ? 1.0f : 0.0f);
    parameter.endChangeGesture();
    setToggleState (on, juce::dontSendNotification);
}
