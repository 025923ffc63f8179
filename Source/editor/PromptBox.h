#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The box in which the window asks or reports something: centred, over the
// dimmed window it covers.
namespace PromptBox
{
inline juce::Rectangle<int> area (juce::Rectangle<int> window)
{
    return window.withSizeKeepingCentre (380, 150);
}

inline void paint (juce::Graphics& g, juce::Rectangle<int> window)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (window);
    const auto box = area (window);
    g.setColour (juce::Colour (0xff191919));
    g.fillRect (box);
    g.setColour (juce::Colour (0xff343434));
    g.drawRect (box, 2);
}

inline const juce::Colour accent { 0xff2660a4 };
}
