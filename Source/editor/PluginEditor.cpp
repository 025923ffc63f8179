#include "PluginEditor.h"

#include "GuiResources.h"

VelmorinAudioProcessorEditor::VelmorinAudioProcessorEditor (VelmorinAudioProcessor& p)
    : juce::AudioProcessorEditor (p), velmorinProcessor (p), mainComponent (p)
{
    lookAndFeel.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xffffffff));
    lookAndFeel.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0xff000000));
    lookAndFeel.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colour (0xff272727));
    lookAndFeel.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colour (0xff272727));
    lookAndFeel.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));

    lookAndFeel.setDefaultSansSerifTypeface (
        juce::Typeface::createSystemTypefaceFor (GuiResources::OrbitronMedium_ttf, GuiResources::OrbitronMedium_ttfSize));

    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (mainComponent);

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) layout.totalWidth / (double) layout.totalHeight);
    getConstrainer()->setMinimumWidth (minimumWidth);

    // Applied as stored, without the constrainer: a host may have chosen it.
    const auto size = storedSize();
    setSize (size.getWidth(), size.getHeight());
}

VelmorinAudioProcessorEditor::~VelmorinAudioProcessorEditor()
{
    // The children must let go of the look before it goes.
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> VelmorinAudioProcessorEditor::storedSize() const
{
    const juce::Rectangle<int> standard (layout.totalWidth, layout.totalHeight);
    auto* settings = velmorinProcessor.settingsFile.get();
    if (settings == nullptr)
        return standard;

    const auto width = settings->getIntValue (widthKey, layout.totalWidth);
    const auto height = settings->getIntValue (heightKey, layout.totalHeight);

    // A damaged or hand-edited file must not give an unusable window.
    if (width < minimumWidth || height <= 0)
        return standard;
    return { width, height };
}

void VelmorinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void VelmorinAudioProcessorEditor::resized()
{
    // Only the width sets the scale. A host's own scale factor is a transform of
    // the editor itself, on top of this one.
    mainComponent.setBounds (0, 0, layout.totalWidth, layout.totalHeight);
    const auto scale = (float) getWidth() / (float) layout.totalWidth;
    mainComponent.setTransform (juce::AffineTransform::scale (scale, scale));

    if (auto* settings = velmorinProcessor.settingsFile.get())
    {
        settings->setValue (widthKey, getWidth());
        settings->setValue (heightKey, getHeight());
        // At once, not after the file's save delay: a host may unload the plug-in any moment.
        (void) settings->saveIfNeeded();
    }
}
