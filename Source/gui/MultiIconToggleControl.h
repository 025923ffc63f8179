#pragma once

#include "gui/NSLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nvks::gui
{
// Steps through its icons on every click and stores the icon's index in a
// parameter (icon i stands for the plain value i); shows the parameter's value
// when its owner calls refreshFromParameter.
class MultiIconToggleControl : public juce::Component
{
public:
    MultiIconToggleControl (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID);

    void addIcon (const void* svgData, size_t size);

    // Recolours white in every icon and shows the parameter's value; called
    // once, after the last icon.
    void setColourAndSync (const juce::Colour& colour);

    void refreshFromParameter();

    int getIndex() const noexcept { return index; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    using TransparentButton = NSLookAndFeel::TransparentButton;

    void advance();
    // The parameter's value as an icon index, if it is defined and names an icon.
    std::optional<int> indexFromParameter();

    std::vector<std::unique_ptr<juce::Drawable>> icons;
    TransparentButton button;
    int index = 0;
    juce::String parameterID;
    juce::AudioProcessorValueTreeState& parameters;
    const std::atomic<float>* plainValue; // kept, so that a refresh looks nothing up
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiIconToggleControl)
};
}
