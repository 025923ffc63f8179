#pragma once

#include "editor/DragOutSource.h"
#include "editor/MIDIMappableControls.h"

// One part's small mixer channel under the engine panel: level and pan knobs,
// solo and mute toggles, sound preset stepping, captions and the sound name.
// The controls are children of the main component; the invisible focus button
// covering the whole cell lies behind them.
struct PadStrip
{
    // The strip's foot, its name and colour bar: pressing it plays the part,
    // and dragging it out of the window hands over a hit of it as a file.
    struct Pad : DragOutSource
    {
        void mouseDown (const juce::MouseEvent& e) override
        {
            DragOutSource::mouseDown (e);
            if (onPress != nullptr)
                onPress();
        }
        std::function<void()> onPress;
    };

    explicit PadStrip (juce::Colour partColour);

    // Every control of the strip, for adding them to the main component.
    std::vector<juce::Component*> components();

    void layout (juce::Rectangle<int> cell);

    std::unique_ptr<velmorin::NvksKnob> level;
    std::unique_ptr<velmorin::NvksKnob> pan;
    std::unique_ptr<velmorin::NvksButton> solo;
    std::unique_ptr<velmorin::NvksButton> mute;
    std::unique_ptr<nvks::gui::IconButtonControl> previousSound;
    std::unique_ptr<nvks::gui::IconButtonControl> nextSound;
    std::unique_ptr<nvks::gui::IconButtonControl> randomSound;
    juce::TextButton focusButton;
    Pad pad;
    std::unique_ptr<juce::Label> ampCaption;
    std::unique_ptr<juce::Label> panCaption;
    std::unique_ptr<juce::Label> nameLabel;
};
