#pragma once

#include "editor/MIDIMappableControls.h"

// A value in a dark box, dragged up and down like a knob (and mapped to a MIDI
// controller like one); a line under the value shows where it is in its range.
class ValueBox : public velmorin::NvksKnob
{
public:
    ValueBox()
    {
        setPopupDisplayEnabled (false, false, nullptr);
        setWantsKeyboardFocus (false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds();
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (area.toFloat(), 3.0f);
        g.setColour (juce::Colour (0xff2660a4));
        const auto proportion = (float) valueToProportionOfLength (getValue());
        g.fillRect (3, area.getBottom() - 3, juce::roundToInt ((float) (area.getWidth() - 6) * proportion), 2);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (getTextFromValue (getValue()), area.withTrimmedBottom (2), juce::Justification::centred, false);
    }

private:
    const juce::Font font { 12.0f };
};
