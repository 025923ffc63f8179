#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The randomiser behind the bulk actions, and the one rule by which every bulk
// action and preset load writes parameters (`setParameterNotifying`).
class ParameterRandomizer
{
public:
    // Groups 0 to 11: the randomisable parameters of each part; group 12: the
    // twelve trigger probabilities.
    static constexpr int groupCount = 13;

    // Some hosts (Ableton Live) mishandle a change gesture per parameter during
    // a bulk write; for those none is sent.
    ParameterRandomizer (juce::AudioProcessorValueTreeState& parameters,
                         bool skipChangeGestures = juce::PluginHostType().isAbletonLive());

    // Sets the normalised value and notifies the host, within one change gesture
    // unless gestures are skipped. An unknown ID is skipped.
    void setParameterNotifying (const juce::String& id, float normalisedValue);

    // Every parameter of the group to a uniformly drawn normalised value.
    void randomizeGroup (int group);

    // Moves every parameter of the group a random fraction (up to `amount`, 0 to
    // 1) of the way towards a randomly chosen end of its range.
    void randomizeGroupByAmount (int group, float amount);

    void newRandomSeed() { random.setSeedRandomly(); }

    // Reproducible offline work only; the plug-in seeds randomly.
    void setSeed (juce::int64 seed) { random.setSeed (seed); }

    const juce::StringArray& getGroup (int group) const { return groups[(size_t) group]; }

    const bool skipChangeGestures;

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::array<juce::StringArray, groupCount> groups;
    juce::Random random;
};
