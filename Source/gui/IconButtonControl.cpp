#include "IconButtonControl.h"

namespace nvks::gui
{
IconButtonControl::IconButtonControl (std::unique_ptr<juce::Drawable> off, std::unique_ptr<juce::Drawable> on)
    : juce::DrawableButton ("icon_button", juce::DrawableButton::ImageOnButtonBackground),
      offImage (std::move (off)),
      onImage (std::move (on)),
      onColour (getLookAndFeel().findColour (juce::TextButton::textColourOnId))
{
    if (onImage != nullptr)
        onImage->replaceColour (juce::Colours::white, onColour);
    applyImages();
}

IconButtonControl::~IconButtonControl() = default;

void IconButtonControl::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();

    const auto newColour = getLookAndFeel().findColour (juce::TextButton::textColourOnId);
    if (onImage != nullptr)
        onImage->replaceColour (onColour, newColour);
    onColour = newColour;
    applyImages();
}

void IconButtonControl::applyImages()
{
    // The button keeps copies of its own.
    setImages (offImage.get(), nullptr, onImage.get(), nullptr, onImage.get());
}
}
