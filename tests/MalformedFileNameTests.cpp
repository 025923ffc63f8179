// On Linux a file name is any bytes. Files whose names are not well-formed
// UTF-8 (unpacked from an archive, copied from an old system) sit in the
// preset folders beside good ones: listing never turns them into text, lists
// exactly the good ones, and the good ones load.

#include "StateTestHelpers.h"
#include "state/PresetName.h"
#include "state/SoundPresets.h"

#include <fstream>
#include <map>

using namespace testing_helpers;

namespace
{
struct MalformedFileNames : PresetFolderTest
{
    // Writes the bytes of a name as a file in the folder, without ever making
    // framework text of the name.
    static void plant (const juce::File& folder, const std::string& name, const juce::String& content)
    {
        folder.createDirectory();
        std::ofstream (folder.getFullPathName().toStdString() + "/" + name) << content.toStdString();
    }
};

struct Name { const char* what; std::string bytes; };

// Each with "kit" before and ".vlp" after.
const Name malformed[] = {
    { "overlong two-byte form of '/'", "\xc0\xaf" },
    { "overlong three-byte forms", std::string ("ro2ro2") + "\xe0\x8c\x89\xe0\x8c\x89\xe0\x8c\x89" },
    { "overlong four-byte form", "\xf0\x82\x82\xac" },
    { "lone continuation bytes", "\x80\xbf" },
    { "FF", "\xff" },
    { "an encoded surrogate", "\xed\xa0\x80" },
    { "above U+10FFFF", "\xf4\x90\x80\x80" },
};

const Name wellFormed[] = {
    { "Latin", "Caf\xc3\xa9" },
    { "Greek", "\xce\xb4\xce\xbf\xcf\x8d\xcf\x80\xce\xbf\xcf\x82" },
    { "Japanese", "\xe5\xa4\xaa\xe9\xbc\x93" },
    { "a drum emoji", "\xf0\x9f\xa5\x81" },
};

std::string kitFileName (const std::string& bytes) { return "kit" + bytes + ".vlp"; }
}

TEST_F (MalformedFileNames, FoldersListAndLoadOnlyWellFormedNames)
{
    PresetFolder::createFolders();
    for (const auto& folder : { PresetFolder::root(), PresetFolder::midiFolder() })
    {
        for (const auto& name : malformed)
            plant (folder, kitFileName (name.bytes), makeKitXml ("bad", 1.0f));
        plant (folder, "kit\xe5\xa4.vlp", makeKitXml ("bad", 1.0f)); // a sequence cut by the extension
        plant (folder, "kit.vlp\xe5", makeKitXml ("bad", 1.0f));      // cut at the very end
    }
    for (const auto& name : malformed)
        plant (PresetFolder::soundsFolder(), "sound" + name.bytes + ".vlms", "<VELMORIN_SOUND Sound_Name=\"bad\"/>");

    // Each good kit has a cutoff of its own, to show it loaded.
    std::map<juce::String, float> cutoffs;
    juce::StringArray expectedKits, expectedSounds;
    for (const auto& name : wellFormed)
    {
        const auto text = juce::String::fromUTF8 (name.bytes.data(), (int) name.bytes.size());
        const auto cutoff = 300.0f + 100.0f * (float) cutoffs.size();
        cutoffs["kit" + text] = cutoff;
        plant (PresetFolder::root(), kitFileName (name.bytes), makeKitXml ("kit" + text, cutoff));
        plant (PresetFolder::midiFolder(), kitFileName (name.bytes), makeKitXml ("kit" + text, cutoff));
        plant (PresetFolder::soundsFolder(), "sound" + name.bytes + ".vlms",
               "<VELMORIN_SOUND Sound_Name=\"sound" + text + "\" Cutoff=\"0.25\"/>");
        expectedKits.add ("kit" + text);
        expectedSounds.add ("sound" + text);
    }
    const auto naturally = [] (juce::StringArray names)
    {
        std::stable_sort (names.begin(), names.end(), [] (auto& a, auto& b) { return a.compareNatural (b) < 0; });
        return names;
    };
    expectedKits = naturally (expectedKits);
    expectedSounds = naturally (expectedSounds);

    // The processor lists the program-change kits as it is made.
    VelmorinAudioProcessor processor;
    ASSERT_EQ (PresetFolder::listUserKits(), expectedKits);
    ASSERT_EQ (processor.midiKitFiles.size(), expectedKits.size());
    for (int i = 0; i < expectedKits.size(); ++i)
        EXPECT_EQ (processor.midiKitFiles[i], expectedKits[i] + ".vlp");

    for (int i = 0; i < expectedKits.size(); ++i)
    {
        processor.kits.loadUserKit (expectedKits, i);
        EXPECT_EQ (processor.kitName, expectedKits[i]);
        EXPECT_FLOAT_EQ (plainValue (processor, "C_Cutoff"), cutoffs[expectedKits[i]]);
    }

    SoundPresets sounds (2, processor.parameters, processor.randomizer, processor.factorySounds, processor.soundNames);
    ASSERT_EQ (sounds.getUserSoundNames(), expectedSounds);
    for (int i = 0; i < expectedSounds.size(); ++i)
    {
        sounds.loadUserSound (i);
        EXPECT_EQ (processor.soundNames[2], expectedSounds[i]);
    }
}

TEST_F (MalformedFileNames, TheSavePromptRefusesThem)
{
    for (const auto& name : malformed)
    {
        const auto bytes = "kit" + name.bytes;
        const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        EXPECT_EQ (PresetName::problemWith (text, {}, "kit"), "A name must be valid Unicode text.") << name.what;
    }
    for (const auto& name : wellFormed)
        EXPECT_EQ (PresetName::problemWith (juce::String::fromUTF8 (name.bytes.data(), (int) name.bytes.size()), {}, "kit"), "")
            << name.what;
}

TEST_F (MalformedFileNames, ADroppedFileOfSuchANameIsNotLoaded)
{
    VelmorinAudioProcessor processor;
    const auto startupKit = processor.kitName;
    const auto folder = juce::File::createTempFile ("drops");
    plant (folder, "kit\xe0\x8c\x89.vlp", makeKitXml ("inner", 1234.0f));

    const auto path = folder.getFullPathName().toStdString() + "/kit\xe0\x8c\x89.vlp";
    processor.kits.loadDroppedFiles ({ juce::String::fromUTF8 (path.data(), (int) path.size()) });
    EXPECT_EQ (processor.kitName, startupKit);
    std::filesystem::remove_all (folder.getFullPathName().toStdString());
}
