/*
 * Builds a display-only label that shows no backdrop, because its background colour has alpha
 * zero. The caller owns the result and can restyle it afterwards.
 */
#include "Labels.h"

std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0xff272727).withAlpha ((juce::uint8) 0));
    label->setEditable (false);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (juce::Font (10.0f));
    return label;
}
