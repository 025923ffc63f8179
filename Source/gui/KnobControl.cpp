#include "KnobControl.h"

namespace nvks::gui
{
KnobControl::KnobControl()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // No parent yet: the bubble becomes a window of its own.
    setPopupDisplayEnabled (true, false, getParentComponent(), 2000);
    getProperties().set ("bipolar", 0);
}

void KnobControl::setRandomRangeStyle (const juce::Colour& partColour)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    getProperties().set ("bipolar", true);
    setColour (juce::Slider::thumbColourId, partColour);
}
}
