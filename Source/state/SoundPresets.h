#pragma once

#include "FactoryPresetsManager.h"
#include "ParameterRandomizer.h"

// Sound presets for one part: the factory sounds and the user's "*.vlms" files,
// applied to the part's parameters, stepped through and chosen at random. Each
// part's engine panel owns one; message thread only.
class SoundPresets
{
public:
    SoundPresets (int part, juce::AudioProcessorValueTreeState& parameters, ParameterRandomizer& randomizer,
                  const nvks::FactoryPresetsManager& factorySounds, juce::StringArray& soundNames);

    // Names of the user sound files, in natural order.
    static juce::StringArray listUserSounds();

    // Re-reads the user list, but only when the number of files changed.
    void refreshUserSounds();

    // Applies a "VELMORIN_SOUND" document to the part; anything else is ignored.
    void applySound (const juce::XmlElement* sound);
    void loadUserSound (int index);

    // Factory and user sounds form two separate rings.
    void selectPreviousSound();
    void selectNextSound();
    void selectRandomSound();

    // Ids 1 to 182: factory sounds; 183 upward: user sounds; 0: nothing.
    void soundMenuResult (int id);

    const juce::StringArray& getUserSoundNames() const { return userSoundNames; }

    // Writes the part's sound as a user sound of this name (replacing one of that
    // name) and gives the part that name. A failed write changes nothing.
    juce::Result saveUserSound (const juce::String& name);

    // The user sound file of this name; the name may contain dots.
    static juce::File userSoundFile (const juce::String& name);

    // Reproducible offline work and tests only; a panel seeds randomly unless
    // the processor was seeded.
    void setSeed (juce::int64 seed) { random.setSeed (seed); }

private:
    void applyFactorySound (int index);
    void writeFromAttribute (const juce::XmlElement& sound, const juce::String& name);
    void readIntoAttribute (juce::XmlElement& sound, const juce::String& name) const;

    const int part;
    juce::AudioProcessorValueTreeState& parameters;
    ParameterRandomizer& randomizer;
    const nvks::FactoryPresetsManager& factorySounds;
    juce::StringArray& soundNames;
    juce::StringArray userSoundNames;
    juce::Random random;
};
