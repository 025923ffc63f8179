#pragma once

#include "FactoryPresetsManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Loading kits: the factory set, user kit files, dropped files and the kits of
// the MIDI folder. Every load leaves the parameter tree, the twelve sound names
// and the kit name in agreement with the kit loaded. Message thread only.
class KitPresets
{
public:
    KitPresets (juce::AudioProcessorValueTreeState& parameters, juce::String& kitName,
                juce::StringArray& soundNames, const nvks::FactoryPresetsManager& factoryKits);

    void loadFactoryKit (const juce::XmlElement& kit);
    void loadUserKit (const juce::StringArray& list, int index);

    // Factory and user kits form two separate rings.
    void selectPreviousKit();
    void selectNextKit();

    // Ids 1 to 12: factory kits; 13 upward: user kits in list order; 0: nothing.
    void kitMenuResult (int id);

    // Loads the first path when it is an existing "*.vlp" file (any case).
    void loadDroppedFiles (const juce::StringArray& paths);

    // Loads a kit file and names the kit after the file (also when the load fails).
    juce::Result loadKitFileNamedAfterItself (const juce::File& file);

    // Sets each sound name whose property the tree's root carries.
    void readSoundNamesFromTree();

    // A copy of the parameter tree carrying the sound names shown now: what a
    // saved kit holds.
    juce::ValueTree currentKit() const;

    // Writes the current kit as a user kit of this name (replacing one of that
    // name) and makes it the current kit. A failed write changes nothing.
    juce::Result saveUserKit (const juce::String& name);

    // The user kit file of this name; the name may contain dots.
    static juce::File userKitFile (const juce::String& name);

    static juce::String soundNameProperty (int part);
    static const juce::Identifier kitNameProperty;

private:
    void setKitName (const juce::String& name);

    juce::AudioProcessorValueTreeState& parameters;
    juce::String& kitName;
    juce::StringArray& soundNames;
    const nvks::FactoryPresetsManager& factoryKits;
};
