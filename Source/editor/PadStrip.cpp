/*
 * Creates the controls of one part's strip, styles them in the part's colour and places them in a
 * cell. The strip is no component itself: components() hands the controls out so that they can be
 * made children of another one, and layout() then sets both their bounds and their stacking order.
 * The order matters as much as the bounds, because controls that overlap decide by it which of
 * them gets a click.
 */
#include "PadStrip.h"

#include "editor/Labels.h"

#include "GuiResources.h"

PadStrip::PadStrip (juce::Colour c)
{
    const velmorin::MappableControlFactory knobs { juce::Colour (0xffbdbdbd) };
    level = knobs.makeKnob();
    pan = knobs.makeKnob();
    for (auto* knob : { level.get(), pan.get() })
        knob->setColour (juce::Slider::rotarySliderFillColourId, c);
    level->setTitle ("Sound Amplitude");
    pan->setTitle ("Sound Panning");
    level->setTextValueSuffix (" dB");
    pan->setTextValueSuffix (" %");

    const velmorin::MappableControlFactory toggles { c };
    solo = toggles.makeIconButton (GuiResources::Solo_svg, GuiResources::Solo_svgSize);
    mute = toggles.makeIconButton (GuiResources::Mute_svg, GuiResources::Mute_svgSize);
    for (auto* toggle : { solo.get(), mute.get() })
        toggle->setColour (juce::TextButton::textColourOnId, c);
    solo->setTitle ("Solo");
    mute->setTitle ("Mute");

    // Transparent but still visible to the framework, so it goes on taking clicks; setVisible
    // (false) would stop them.
    focusButton.setAlpha (0.0f);
    focusButton.setTitle ("Focus Sound");
    pad.setTitle ("Pad");

    ampCaption = makeLabel ("AMP");
    panCaption = makeLabel ("PAN");
    for (auto* caption : { ampCaption.get(), panCaption.get() })
    {
        caption->setJustificationType (juce::Justification::centredBottom);
        caption->setBufferedToImage (true);
    }
    nameLabel = makeLabel ("");
    nameLabel->setJustificationType (juce::Justification::centred);
    nameLabel->setFont (juce::Font (12.0f));
    nameLabel->setColour (juce::Label::textColourId, c.withMultipliedBrightness (0.8f));
    nameLabel->setBufferedToImage (true);

    randomSound = nvks::gui::IconButtonControl::fromSvg (GuiResources::random_icon_svg, GuiResources::random_icon_svgSize, c);
    previousSound = nvks::gui::IconButtonControl::fromSvg (GuiResources::left_icon_svg, GuiResources::left_icon_svgSize, c);
    nextSound = nvks::gui::IconButtonControl::fromSvg (GuiResources::right_icon_svg, GuiResources::right_icon_svgSize, c);
    randomSound->setTitle ("Randomize Sound Preset");
    previousSound->setTitle ("Previous Sound Preset");
    nextSound->setTitle ("Next Sound Preset");
}

std::vector<juce::Component*> PadStrip::components()
{
    return { level.get(), pan.get(), solo.get(), mute.get(), previousSound.get(), nextSound.get(), randomSound.get(),
             &focusButton, &pad, ampCaption.get(), panCaption.get(), nameLabel.get() };
}

void PadStrip::layout (juce::Rectangle<int> cell)
{
    // The focus button lies between the labels and the controls, so that a
    // click between the controls focuses the part and a click on one does not.
    for (auto* label : { ampCaption.get(), panCaption.get(), nameLabel.get() })
        label->toBack();
    // Reordering works among the children of one parent, so the controls have to be added to
    // theirs before this runs. The argument false keeps keyboard focus where it is.
    for (juce::Component* control : { (juce::Component*) level.get(), (juce::Component*) pan.get(), (juce::Component*) solo.get(),
                                       (juce::Component*) mute.get(), (juce::Component*) previousSound.get(),
                                       (juce::Component*) nextSound.get(), (juce::Component*) randomSound.get() })
        control->toFront (false);

    const auto x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
    // Of the height less 10, about two fifths (t) go to the two button rows and the rest (r2) to
    // the knobs. With h = 160: r = 150, t = 60, r2 = 90, so the knobs end at y + 45 and y + 90,
    // the toggles start at y + 92, the icons at y + 116 and the name at y + 132.
    const auto r = h > 10 ? h - 10 : 0;
    const auto t = (r / 5) * 2;
    const auto r2 = r - t;
    const auto cx = x + (w - 30) / 2;
    const auto levelBottom = y + r2 / 2;

    level->setBounds (cx, levelBottom - 30, 30, 30);
    ampCaption->setBounds (x, juce::jmin (level->getY(), y) - 6, w, level->getY() - y);

    pan->setBounds (cx, y + r2 - 30, 30, 30);
    panCaption->setBounds (x, juce::jmin (pan->getY(), levelBottom) - 6, w, pan->getY() - levelBottom);

    const auto half = w / 2;
    const auto row = y + r2 + (t / 2 - 18) / 2 - 4;
    mute->setBounds (x + (half - 18) / 2, row, 18, 18);
    solo->setBounds (x + half + (w - half - 18) / 2, row, 18, 18);

    // Three columns whose last takes the pixels left by rounding: w = 70 gives 23, 23 and 24.
    const auto third = w / 3;
    const auto rest = w - third;
    const auto half2 = rest / 2;
    const auto iconRow = y + r2 + t / 2 - 12 + (t - t / 2 - 14) / 2;
    previousSound->setBounds (x + (third - 14) / 2, iconRow, 14, 14);
    randomSound->setBounds (x + third + (half2 - 14) / 2, iconRow, 14, 14);
    nextSound->setBounds (x + third + half2 + (rest - half2 - 14) / 2, iconRow, 14, 14);

    focusButton.setBounds (cell);
    nameLabel->setBounds (x, y + h - 28, w - 2, 16);
    pad.setBounds (x, y + h - 28, w, 28);
    // The pad shares its area with the focus button and the name, so it must come last to the
    // front to get the press.
    pad.toFront (false);
}
