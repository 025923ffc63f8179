#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A kit file ("*.vlp") is the XML of the whole parameter tree: root "Velmorin"
// with the kit and sound names as attributes and one PARAM child per parameter.
namespace KitFile
{
    inline const juce::String invalidFileMessage { "Invalid preset file supplied, could not load preset." };
    inline const juce::String invalidDataMessage { "Invalid preset data supplied, failed to save preset." };
    inline const juce::String writeFailedMessage { "Could not write preset to file." };

    // Replaces the whole parameter tree with a parsed kit document; parameters
    // the kit does not hold take their defaults, and values that are not finite
    // numbers count as missing.
    void replaceTree (const juce::XmlElement& kit, juce::AudioProcessorValueTreeState& parameters);

    // Writes the tree as a kit file in the framework's default XML text format.
    juce::Result savePresetFile (const juce::ValueTree& tree, const juce::File& file);
}
