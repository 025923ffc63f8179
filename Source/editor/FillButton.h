#pragma once

#include "editor/MIDIMappableControls.h"

// FILL, bound to the Fill switch: on while the mouse holds it, latched on or
// off by a Shift-click (or a click that is not the mouse's: the keyboard, an
// accessibility client), learnable with Alt-click like the other controls. It is
// lit while the switch is on, however it was turned (a host's automation, a
// mapped controller).
class FillButton : public juce::TextButton, public velmorin::MIDITarget
{
public:
    FillButton (juce::RangedAudioParameter& fillSwitch, juce::UndoManager&);
    ~FillButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void latch();
    void release();

    juce::RangedAudioParameter& parameter;
    juce::UndoManager& undoManager;
    bool held = false;
};
