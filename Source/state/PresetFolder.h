#pragma once

#include <juce_core/juce_core.h>

// The per-user preset folder: user kits ("*.vlp") directly inside, kits for
// MIDI program change in "MIDI", user sounds ("*.vlms") in "Sounds".
namespace PresetFolder
{
    // The user's application data folder; on Linux $XDG_CONFIG_HOME when set,
    // else ~/.config.
    juce::File applicationDataFolder();

    // <application data>/Norvak_Sonics/Presets/Velmorin_1_3.
    juce::File root();
    juce::File midiFolder();
    juce::File soundsFolder();

    // The user default state, a kit file like any other.
    juce::File userDefaultFile();

    // Creates the folder and its "MIDI" sub-folder; failures are ignored.
    void createFolders();

    // Names of the files (not folders) directly in the folder, in no order.
    // Names that are not well-formed UTF-8 are left out: on Linux a file name
    // is any bytes, and such a name must never become framework text.
    juce::StringArray fileNamesIn (const juce::File& folder);

    // Names (without extension) of the files with this extension (".vlp", any
    // case) directly in the folder, in natural order ("2" before "10",
    // letters without case).
    juce::StringArray listNames (const juce::File& folder, const juce::String& extension);

    // File names (with extension), in the same order.
    juce::StringArray listFileNames (const juce::File& folder, const juce::String& extension);

    // The file of exactly this name in the folder. File::getChildFile would read
    // a name such as "~Kit" as a path in a home folder.
    juce::File fileNamed (const juce::File& folder, const juce::String& fileName);

    // User kits in the preset folder.
    juce::StringArray listUserKits();
}
