#pragma once

#include "FactoryPresetsManager.h"
#include "SoundsB.h"
#include "sequencer/PatternBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Loading kits: the factory set, user kit files, dropped files and the kits of
// the MIDI folder. Every load leaves the parameter tree, the twelve sound names
// and the kit name in agreement with the kit loaded. A kit that carries
// patterns brings them and the sequencer's settings, unless the user chose to
// keep the patterns; no kit switches the sequencer on or off or changes the
// pattern chosen. A kit brings its sounds B, or has B = A when it holds none,
// whatever the user chose for patterns. Message thread only.
class KitPresets
{
public:
    KitPresets (juce::AudioProcessorValueTreeState& parameters, juce::String& kitName,
                juce::StringArray& soundNames, const nvks::FactoryPresetsManager& factoryKits, PatternBank& patterns,
                SoundsB& soundsB);

    void loadFactoryKit (const juce::XmlElement& kit);
    void loadUserKit (const juce::StringArray& list, int index);

    // Factory and user kits form two separate rings.
    void selectPreviousKit();
    void selectNextKit();

    // Ids 1 to 12: factory kits; 13 upward: user kits in list order; 0: nothing.
    void kitMenuResult (int id);

    // Loads the first path when it is an existing "*.vlp" file (any case).
    void loadDroppedFiles (const juce::StringArray& paths);

    // Loads a kit file; one that cannot be read changes nothing.
    juce::Result loadKitFile (const juce::File& file);

    // Loads a kit file and names the kit after the file (also when the load fails).
    juce::Result loadKitFileNamedAfterItself (const juce::File& file);

    // Sets each sound name whose property the tree's root carries.
    void readSoundNamesFromTree();

    // A copy of the parameter tree carrying the sound names shown now, the
    // patterns and sounds B: what a saved kit holds.
    juce::ValueTree currentKit() const;

    // Writes the current kit as a user kit of this name (replacing one of that
    // name) and makes it the current kit. A failed write changes nothing.
    juce::Result saveUserKit (const juce::String& name);

    // The user kit file of this name; the name may contain dots.
    static juce::File userKitFile (const juce::String& name);

    static juce::String soundNameProperty (int part);
    static const juce::Identifier kitNameProperty;

    // Whether kits load their patterns (the user's choice).
    bool loadsPatterns = true;

private:
    void setKitName (const juce::String& name);

    // Replaces the parameter tree with the kit's, keeping the sequencer's
    // parameters, reads the sound names it holds and its sounds B (or B = A),
    // then takes the kit's patterns if it has any and they are wanted.
    void install (const juce::XmlElement& kit);

    juce::AudioProcessorValueTreeState& parameters;
    juce::String& kitName;
    juce::StringArray& soundNames;
    const nvks::FactoryPresetsManager& factoryKits;
    PatternBank& patterns;
    SoundsB& soundsB;
};
