/*
 * Parses the SVG bytes once at construction, then scales the resulting drawable to the current
 * bounds at each paint.
 */
#include "LogoComponent.h"

namespace velmorin
{
LogoComponent::LogoComponent (const void* svgData, size_t size)
    : logo (juce::Drawable::createFromImageData (svgData, size))
{
    setOpaque (false);
}

void LogoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
    // Null when the data could not be parsed; the component then shows nothing.
    if (logo == nullptr)
        return;

    // Values other than left and right end up centred.
    const auto placement = alignment == left    ? juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid)
                         : alignment == right   ? juce::RectanglePlacement (juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid)
                                                : juce::RectanglePlacement (juce::RectanglePlacement::centred);
    const auto transform = placement.getTransformToFit (logo->getDrawableBounds(), getLocalBounds().toFloat());
    logo->draw (g, opacity, transform);
}
}
