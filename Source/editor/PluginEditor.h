#pragma once

#include "PluginProcessor.h"
#include "gui/NSLookAndFeel.h"

// The plug-in window. Its content is laid out once at 860 x 630 and scaled as
// a whole by the window's width; the last size is kept in the preferences file.
class VelmorinAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int baseWidth = 860;
    static constexpr int baseHeight = 630;
    static constexpr int minimumWidth = baseWidth / 4;

    explicit VelmorinAudioProcessorEditor (VelmorinAudioProcessor&);
    ~VelmorinAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Component& getMainComponent() noexcept { return mainComponent; }

private:
    juce::Rectangle<int> storedSize() const;

    VelmorinAudioProcessor& velmorinProcessor;
    nvks::gui::NSLookAndFeel lookAndFeel;
    juce::Component mainComponent; // stands in for the main component
    const juce::Identifier widthKey { "editor_width" };
    const juce::Identifier heightKey { "editor_height" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorinAudioProcessorEditor)
};
