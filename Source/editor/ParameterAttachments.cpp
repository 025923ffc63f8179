#include "ParameterAttachments.h"

ParameterAttachments::ParameterAttachments (juce::AudioProcessorValueTreeState& tree) : parameters (&tree) {}

ParameterAttachments::~ParameterAttachments() = default;

void ParameterAttachments::addSlider (juce::Slider& slider, const juce::String& id) { add (sliders, slider, id); }
void ParameterAttachments::addButton (juce::Button& button, const juce::String& id) { add (buttons, button, id); }
void ParameterAttachments::addComboBox (juce::ComboBox& box, const juce::String& id) { add (comboBoxes, box, id); }
