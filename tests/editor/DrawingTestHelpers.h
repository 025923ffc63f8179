#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace drawing
{
// Draws a real component, children and look included, with the software renderer.
inline juce::Image snapshot (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Colours equal within a few units per channel, for anti-aliased edges.
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed())
        && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

// A 24 x 24 icon that is white all over, so that its colour shows in every pixel.
inline const char* whiteSquareSvg()
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
           R"(<rect x="0" y="0" width="24" height="24" fill="#ffffff"/></svg>)";
}

inline std::unique_ptr<juce::Drawable> whiteSquare()
{
    return juce::Drawable::createFromImageData (whiteSquareSvg(), std::strlen (whiteSquareSvg()));
}
}
