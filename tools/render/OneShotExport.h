#pragma once

#include "PluginProcessor.h"

// Writes one WAV file per part and variation: a single hit of the part at full
// velocity, as it sounds at the main output (level, pan and output amplitude
// applied), trimmed to where the hit falls silent. Files are named
// "<part number>_<part>_<sound name>_<variation>.wav".
struct OneShotSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int variations = 1;
};

juce::Result exportOneShots (VelmorinAudioProcessor& processor, const juce::File& folder,
                             const OneShotSettings& settings, juce::StringArray& writtenFiles);
