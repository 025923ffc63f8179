#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pattern button of the pattern view: a click chooses the pattern, a
// Shift-click appends it to the chain.
class PatternButton : public juce::TextButton
{
public:
    std::function<void (bool shiftDown)> onPatternClick;

private:
    using juce::TextButton::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override
    {
        if (onPatternClick != nullptr)
            onPatternClick (modifiers.isShiftDown());
    }
};
