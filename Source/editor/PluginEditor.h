#pragma once

#include "PluginProcessor.h"
#include "editor/GuiLayout.h"
#include "editor/MainComponent.h"
#include "gui/NSLookAndFeel.h"

// The plug-in window. Its content is laid out once at 860 x 630 and scaled as
// a whole by the window's width; the last size is kept in the preferences file.
class VelmorinAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:

    explicit VelmorinAudioProcessorEditor (VelmorinAudioProcessor&);
    ~VelmorinAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    MainComponent& getMainComponent() noexcept { return mainComponent; }

private:
    juce::Rectangle<int> storedSize() const;

    VelmorinAudioProcessor& velmorinProcessor;
    nvks::gui::NSLookAndFeel lookAndFeel;
    GuiLayout layout = GuiLayout::build();
    MainComponent mainComponent;
    const int minimumWidth = layout.totalWidth / 4;
    const juce::Identifier widthKey { "editor_width" };
    const juce::Identifier heightKey { "editor_height" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorinAudioProcessorEditor)
};
