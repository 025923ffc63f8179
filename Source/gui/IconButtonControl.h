#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nvks::gui
{
// A push or toggle button showing a white icon when idle and a recoloured copy
// while pressed or toggled on. White in the on image becomes the look's
// TextButton::textColourOnId; an on image whose white was already replaced by
// the owner keeps its colour through look changes.
class IconButtonControl : public juce::DrawableButton
{
public:
    IconButtonControl (std::unique_ptr<juce::Drawable> offImage, std::unique_ptr<juce::Drawable> onImage);
    ~IconButtonControl() override;

    // A button from two copies of one white icon; white in the second becomes
    // onColour (left white, the look's colour goes in).
    template <typename Button = IconButtonControl>
    static std::unique_ptr<Button> fromSvg (const void* svgData, size_t size, juce::Colour onColour = juce::Colours::white)
    {
        auto onImage = juce::Drawable::createFromImageData (svgData, size);
        if (onImage != nullptr)
            onImage->replaceColour (juce::Colours::white, onColour);
        return std::make_unique<Button> (juce::Drawable::createFromImageData (svgData, size), std::move (onImage));
    }

    void lookAndFeelChanged() override;

private:
    void applyImages();

    std::unique_ptr<juce::Drawable> offImage;
    std::unique_ptr<juce::Drawable> onImage;
    juce::Colour onColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButtonControl)
};
}
