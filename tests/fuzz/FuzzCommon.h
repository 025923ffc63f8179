#pragma once

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>

// One processor for the whole run: building one per input would measure
// construction, not the parsers. The initialiser is never deleted on purpose
// (a function-static one would be torn down twice at exit).
inline VelmorinAudioProcessor& fuzzedProcessor()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new VelmorinAudioProcessor();
    juce::ignoreUnused (initialiser);
    return *processor;
}
