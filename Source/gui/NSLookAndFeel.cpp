#include "NSLookAndFeel.h"

namespace nvks::gui
{
namespace
{
const juce::Colour window (0xff191919);

juce::Font plainFont() { return juce::Font (12.0f); }

// The value fill of an enabled component is 204 opaque, of a disabled one 102.
juce::Colour withEnabledAlpha (juce::Colour colour, bool enabled)
{
    return colour.withAlpha ((juce::uint8) juce::roundToInt ((enabled ? 255 : 128) * 0.8f));
}

bool isHorizontal (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
        || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}
}

NSLookAndFeel::NSLookAndFeel()
{
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff2660a4));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff2660a4));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff2660a4));
    setColour (juce::ResizableWindow::backgroundColourId, window);
    setColour (juce::Slider::backgroundColourId, juce::Colour (0xff343434));
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xff343434));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff000000));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff343434));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff343434));
    setColour (juce::ComboBox::backgroundColourId, window.brighter (0.1f));
    setColour (juce::PopupMenu::backgroundColourId, window.darker (0.4f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff343434));
    setColour (juce::TextButton::buttonColourId, window.brighter (0.1f));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff000000));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
}

bool NSLookAndFeel::isBipolar (const juce::Component& component)
{
    return (int) component.getProperties()["bipolar"] == 1;
}

void NSLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool /*isMouseOverButton*/, bool isButtonDown)
{
    const auto w = (float) juce::jmax (button.getWidth() - 1, 0);
    const auto fullHeight = juce::jmax (button.getHeight() - 1, 0);
    const auto h = (float) (fullHeight - juce::jmin (fullHeight, 1));
    constexpr float corner = 4.0f;

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.5f, 1.5f, w, h, corner);

    auto face = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    if (isButtonDown)
        face = face.darker (0.4f);
    g.setColour (face);

    const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    if (left || right || top || bottom)
    {
        juce::Path path;
        path.addRoundedRectangle (0.5f, 0.5f, w, h, corner, corner,
                                  ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
        g.fillPath (path);
    }
    else
    {
        g.fillRoundedRectangle (0.5f, 0.5f, w, h, corner);
    }
}

juce::Font NSLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return plainFont(); }
juce::Font NSLookAndFeel::getPopupMenuFont() { return plainFont(); }
juce::Font NSLookAndFeel::getComboBoxFont (juce::ComboBox&) { return plainFont(); }
juce::Font NSLookAndFeel::getSliderPopupFont (juce::Slider&) { return plainFont(); }

void NSLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&,
                                const juce::Rectangle<float>& body)
{
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.fillRoundedRectangle (body, 2.0f);
    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (body.reduced (1.0f), 2.0f);
}

void NSLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    // Inside a property panel the box sits flush with its neighbours.
    const auto corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const auto faceHeight = (float) (height - juce::jmin (height, 1));

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.0f, 1.0f, (float) width, faceHeight, corner);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, faceHeight, corner);

    const auto middle = (float) (height / 2);
    juce::Path arrow;
    arrow.startNewSubPath ((float) width - 17.0f, middle - 2.0f);
    arrow.lineTo ((float) width - 13.0f, middle + 3.0f);
    arrow.lineTo ((float) width - 9.0f, middle - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (1.0f));
}

void NSLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float, float, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    // Only the random-range bar is a linear slider here; anything else stays invisible.
    if (! isHorizontal (style))
        return;

    const auto thumb = slider.findColour (juce::Slider::thumbColourId);
    const auto grooveTop = y + (height - 4) / 2;

    g.setColour (juce::Colours::black);
    g.fillRect (x, grooveTop, width, 4);

    if (isBipolar (slider))
    {
        g.setColour (thumb.withAlpha ((juce::uint8) 153));
        g.fillRect (x + (width - 4) / 2, grooveTop + 1, 4, 2);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 204));
    g.fillRect (juce::Rectangle<float> (sliderPos - 2.0f, (float) y, 4.0f, (float) height));
    g.setColour (thumb);
    g.fillRect (juce::Rectangle<float> (sliderPos - 2.0f, (float) y + 0.5f, 4.0f, (float) juce::jmax (height - 2, 0)));
}

void NSLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float position, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto bipolar = isBipolar (slider);
    const auto r = juce::jmin ((float) width / 2.0f, (float) height / 2.0f) - 2.0f;
    const auto cx = (float) x + (float) width / 2.0f;
    const auto cy = (float) y + (float) height / 2.0f;
    const auto square = juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r);
    const auto angle = startAngle + position * (endAngle - startAngle);
    constexpr auto top = juce::MathConstants<float>::twoPi;

    const auto background = slider.findColour (juce::Slider::backgroundColourId);
    const auto fill = withEnabledAlpha (slider.findColour (juce::Slider::rotarySliderFillColourId), slider.isEnabled());

    juce::Path track;
    track.addPieSegment (square, startAngle, endAngle, 0.0f);
    g.setColour (background.brighter (0.1f));
    g.fillPath (track);

    juce::Path value;
    if (! bipolar)
        value.addPieSegment (square, startAngle, angle, 0.0f);
    else if (slider.valueToProportionOfLength (slider.getValue()) < 0.5)
        value.addPieSegment (square, angle, top, 0.0f);
    else
        value.addPieSegment (square, top, angle, 0.0f);
    g.setColour (fill);
    g.fillPath (value);

    g.setColour (background.darker (0.3f));
    g.fillEllipse (square.reduced (2.0f));

    const auto inner = juce::Rectangle<float> (cx - r + 0.2f * r, cy - r + 0.2f * r + 1.0f,
                                               juce::jmax (2.0f * r - 0.4f * r, 0.0f),
                                               juce::jmax (2.0f * r - 0.4f * r, 0.0f));
    g.setColour (juce::Colours::black);
    g.fillEllipse (inner);
    g.setColour (background.darker (0.1f));
    g.fillEllipse (inner.reduced (1.0f));

    juce::Path pointer;
    pointer.addLineSegment ({ 0.0f, -0.3f * r, 0.0f, -0.64f * r }, 0.04f * 2.0f * r);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (fill);
    g.fillPath (pointer);
}

juce::Button* NSLookAndFeel::createSliderButton (juce::Slider&, bool) { return new TransparentButton(); }

juce::Label* NSLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (plainFont());
    return label;
}

juce::Slider::SliderLayout NSLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (slider.getSliderStyle() != juce::Slider::IncDecButtons)
        return juce::LookAndFeel_V2::getSliderLayout (slider);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    layout.textBoxBounds = slider.getLocalBounds();
    return layout;
}

void NSLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    constexpr float corner = 5.0f;
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, corner);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), corner, 1.0f);

    juce::AttributedString string;
    string.setJustification (juce::Justification::centredLeft);
    string.append (text, plainFont(), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    layout.draw (g, { 10.0f, 0.0f, (float) (width - 10), (float) height });
}
}
