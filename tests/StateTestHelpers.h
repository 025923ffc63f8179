#pragma once

#include "TestHelpers.h"
#include "state/PresetFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace testing_helpers
{
inline const char* const factoryKitNames[] = {
    "Clicking_Kit", "Digits_Kit", "Glitch_Kit", "Hardcore_Kit", "Industrial_Kit", "Leftfield_Kit",
    "Melodic_Kit", "Nasty_Kit", "Randomized1_Kit", "Randomized2_Kit", "Randomized3_Kit", "Technoid_Kit"
};

// A kit document: the kit name, a sound name per part, and a cutoff for part C
// that tells kits apart.
inline juce::String makeKitXml (const juce::String& kitName, float cCutoff)
{
    juce::XmlElement kit ("Velmorin");
    for (int part = 0; part < 12; ++part)
        kit.setAttribute (partPrefix (part) + "_Sound_Name", kitName + "_sound_" + juce::String (part));
    kit.setAttribute ("Kit_Name", kitName);

    auto* param = kit.createNewChildElement ("PARAM");
    param->setAttribute ("id", "C_Cutoff");
    param->setAttribute ("value", cCutoff);
    return kit.toString();
}

// Starts every test from an empty preset folder.
struct PresetFolderTest : ::testing::Test
{
    // The presets and the preferences file (KITS LOAD PATTERNS, FOLLOW ...)
    // of one test never reach the next.
    void SetUp() override { removeUserFiles(); }
    void TearDown() override { removeUserFiles(); }

    static void removeUserFiles()
    {
        removeFolder (PresetFolder::root());
        (void) PresetFolder::applicationDataFolder().getChildFile ("Norvak_Sonics").getChildFile ("Velmorin.prefs").deleteFile();
    }

    // Without the framework's directory iterator, which cannot take every
    // name a folder may hold.
    static void removeFolder (const juce::File& folder)
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
    }

    static void writeKitFile (const juce::File& file, const juce::String& kitName, float cCutoff)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (makeKitXml (kitName, cCutoff)));
    }

    // Replaces the factory kits with twelve small ones, C cutoff 1000 + 100 * position.
    static void addFactoryKits (VelmorinAudioProcessor& processor)
    {
        processor.factoryKits.presets.clear();
        processor.factoryKits.names.clear();
        for (int i = 0; i < 12; ++i)
            processor.factoryKits.addPreset (makeKitXml (factoryKitNames[i], 1000.0f + 100.0f * (float) i));
    }
};
} // namespace testing_helpers
