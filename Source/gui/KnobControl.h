#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nvks::gui
{
// The toolkit's value control: a vertical-drag rotary slider without text box
// that shows its value in a bubble while dragged. Range, text and default come
// from the parameter it is attached to; drawing from NSLookAndFeel.
class KnobControl : public juce::Slider
{
public:
    KnobControl();

    // Turns the knob into the thin horizontal bar that edits a random range:
    // centred, with a thumb in the part colour.
    void setRandomRangeStyle (const juce::Colour& partColour);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobControl)
};
}
