#pragma once

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

// libFuzzer's entry point, which every fuzz target defines.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// The presets and preferences of a fuzzing run live in a folder of its own,
// never in the user's, and go with it.
inline void useConfigFolderOfThisRun()
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("velmorin-fuzz-" + juce::String (getpid()));
    folder.createDirectory();
    setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    // Not the framework's deleteRecursively: a fuzzer may have left names it
    // cannot read.
    std::atexit ([] { std::filesystem::remove_all (folder.getFullPathName().toStdString()); });
}

// One processor for the whole run: building one per input would measure
// construction, not the parsers. The initialiser is never deleted on purpose
// (a function-static one would be torn down twice at exit).
inline VelmorinAudioProcessor& fuzzedProcessor()
{
    static auto* initialiser = []
    {
        useConfigFolderOfThisRun();
        return new juce::ScopedJuceInitialiser_GUI();
    }();
    static auto* processor = new VelmorinAudioProcessor();
    juce::ignoreUnused (initialiser);
    return *processor;
}
