#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velmorin
{
// For controls that are invisible hit areas over drawn content: draws no
// button, button text, knob or linear slider background.
class NSTransparentLook : public juce::LookAndFeel_V2
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};
}
