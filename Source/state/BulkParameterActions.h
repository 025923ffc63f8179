#pragma once

#include "ParameterRandomizer.h"
#include "SoundParameters.h"

#include <array>

// The actions that change many parameters at once: randomising, clearing,
// copying, pasting and cloning sounds, initialising. Message thread only; every
// write goes through the randomiser's `setParameterNotifying`.
class BulkParameterActions
{
public:
    BulkParameterActions (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                          ParameterRandomizer& randomizer);

    void randomizeAllSounds();
    void randomizeTriggerProbabilities();

    void copySound (int part);
    void pasteSound (int part);
    void cloneSelectedSoundToAll (int part);

    void clearTriggerProbabilities();
    void clearRandomRanges (int part);
    void clearAllRandomRanges();

    void initializeParameters();
    void unmuteAll();
    void unsoloAll();

    // Normalised values of the copied sound; not persisted.
    std::array<float, SoundParameters::count> soundClipboard {};
    bool soundClipboardValid = false;

private:
    void writeEveryPart (PartParam param, float normalisedValue);
    float normalisedValue (const juce::String& id) const;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    ParameterRandomizer& randomizer;
};
