/*
 * Shows a parameter's value as a note name in a label, with a fully transparent slider laid over
 * the label to take the drags. The two do not talk to each other: a drag changes the parameter
 * through the binding made in attach(), and the name follows when updateText() next reads the
 * parameter's atomic.
 */
#include "NoteValueControl.h"

#include "PluginProcessor.h"

namespace velmorin
{
NoteValueControl::NoteValueControl (VelmorinAudioProcessor& p, const juce::String& id, const juce::Colour& colour)
    : plainValue (p.parameters.getRawParameterValue (id)), parameterId (id), textColour (colour)
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (10.0f));
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (label);

    // Invisible, above the label, so that it takes the drags.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (slider);
    slider.setAlpha (0.0f);
}

NoteValueControl::~NoteValueControl() = default;

void NoteValueControl::attach (ParameterAttachments& attachments)
{
    attachments.addSlider (slider, parameterId);
    slider.setComponentID ({}); // the control itself carries the ID
}

void NoteValueControl::updateText()
{
    // getRawParameterValue() gives null for an ID the tree does not hold; the label then stays
    // empty. shownNote starts at -1, so note 0 is written too.
    if (plainValue == nullptr)
        return;

    // The name is made only when the note changed.
    if (const auto note = (int) plainValue->load (std::memory_order_relaxed); note != shownNote)
    {
        shownNote = note;
        label.setText (midiNoteName (note), juce::dontSendNotification);
    }
}

void NoteValueControl::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void NoteValueControl::resized()
{
    label.setBounds (1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2));
    slider.setBounds (label.getBounds());
}
}
