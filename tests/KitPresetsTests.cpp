#include "StateTestHelpers.h"
#include "state/KitFile.h"

using namespace testing_helpers;

namespace
{
struct KitPresetsTest : PresetFolderTest
{
    std::unique_ptr<VelmorinAudioProcessor> processor;

    void SetUp() override
    {
        PresetFolderTest::SetUp();
        processor = std::make_unique<VelmorinAudioProcessor>();
        addFactoryKits (*processor);
    }

    void loadFactory (int index) { processor->kits.loadFactoryKit (*processor->factoryKits.getPreset (index)); }
    juce::String kitName() const { return processor->kitName; }
    float cutoffC() { return plainValue (*processor, "C_Cutoff"); }
};
}

TEST_F (KitPresetsTest, ConstructionCreatesThePresetFolders)
{
    EXPECT_TRUE (PresetFolder::root().isDirectory());
    EXPECT_TRUE (PresetFolder::midiFolder().isDirectory());
    EXPECT_TRUE (PresetFolder::root().getFullPathName().endsWith ("Norvak_Sonics/Presets/Velmorin_1_3"));
    EXPECT_EQ (PresetFolder::applicationDataFolder().getFullPathName(),
               juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));
}

// No kit saved before MORPH existed holds Morph.
TEST_F (KitPresetsTest, AParameterAKitDoesNotHoldIsUndoableFromItsFirstChange)
{
    loadFactory (3);
    processor->undoManager.beginNewTransaction();
    setPlainValue (*processor, ParameterIds::morph, 50.0f);
    (void) processor->parameters.copyState(); // the tree takes the value, as its timer would
    processor->undoManager.undo();
    EXPECT_FLOAT_EQ (plainValue (*processor, ParameterIds::morph), 0.0f);
}

TEST_F (KitPresetsTest, FactoryKitsFormARing)
{
    struct Case { int from; bool next; const char* expected; };
    const Case cases[] = {
        { 5, false, "Industrial_Kit" }, { 5, true, "Melodic_Kit" },
        { 11, true, "Clicking_Kit" }, { 0, false, "Technoid_Kit" },
    };

    for (const auto& c : cases)
    {
        loadFactory (c.from);
        c.next ? processor->kits.selectNextKit() : processor->kits.selectPreviousKit();
        EXPECT_EQ (kitName(), c.expected);
    }
}

TEST_F (KitPresetsTest, LoadingAFactoryKitInstallsItsNamesAndResetsWhatItDoesNotHold)
{
    setPlainValue (*processor, "polyphony", 2.0f);
    setPlainValue (*processor, "D_oscillator_feedback_mode", 1.0f);
    loadFactory (3);

    EXPECT_EQ (kitName(), "Hardcore_Kit");
    EXPECT_EQ (processor->soundNames[0], "Hardcore_Kit_sound_0");
    EXPECT_EQ (processor->soundNames[11], "Hardcore_Kit_sound_11");
    EXPECT_FLOAT_EQ (cutoffC(), 1300.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, "polyphony"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, "D_oscillator_feedback_mode"), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, "D_Cutoff"), 11000.0f);
}

TEST_F (KitPresetsTest, UserKitsFormTheirOwnRing)
{
    for (const auto* name : { "A", "User_Default", "Z" })
        writeKitFile (PresetFolder::root().getChildFile (juce::String (name) + ".vlp"), name, 500.0f);

    processor->kitName = "User_Default";
    processor->kits.selectNextKit();
    EXPECT_EQ (kitName(), "Z");
    processor->kits.selectNextKit();
    EXPECT_EQ (kitName(), "A");

    processor->kitName = "User_Default";
    processor->kits.selectPreviousKit();
    EXPECT_EQ (kitName(), "A");
    processor->kits.selectPreviousKit();
    EXPECT_EQ (kitName(), "Z");

    // A name in neither list: next takes the second user kit, previous the last.
    processor->kitName = "Somewhere_Else";
    processor->kits.selectNextKit();
    EXPECT_EQ (kitName(), "User_Default");
    processor->kitName = "Somewhere_Else";
    processor->kits.selectPreviousKit();
    EXPECT_EQ (kitName(), "Z");

    // Without user kits, a name in neither list goes to the first factory kit.
    PresetFolder::root().deleteRecursively();
    processor->kitName = "Somewhere_Else";
    processor->kits.selectNextKit();
    EXPECT_EQ (kitName(), "Clicking_Kit");
}

TEST_F (KitPresetsTest, UserKitsListInNaturalOrderWithoutSubFolders)
{
    for (const auto* name : { "kit10", "kit2", "Beta", "alpha" })
        writeKitFile (PresetFolder::root().getChildFile (juce::String (name) + ".vlp"), name, 500.0f);
    writeKitFile (PresetFolder::midiFolder().getChildFile ("inMidi.vlp"), "inMidi", 500.0f);
    PresetFolder::root().getChildFile ("notes.txt").replaceWithText ("x");

    EXPECT_EQ (PresetFolder::listUserKits(), juce::StringArray ({ "alpha", "Beta", "kit2", "kit10" }));
}

TEST_F (KitPresetsTest, UserKitLoadsByMenuIdAndAFailedLoadKeepsTheTree)
{
    writeKitFile (PresetFolder::root().getChildFile ("Mine.vlp"), "Mine", 777.0f);
    PresetFolder::root().getChildFile ("Broken.vlp").replaceWithText ("<Velmorin><PARAM id=");

    processor->kits.kitMenuResult (13 + 1); // "Broken", "Mine"
    EXPECT_EQ (kitName(), "Mine");
    EXPECT_FLOAT_EQ (cutoffC(), 777.0f);
    EXPECT_EQ (processor->parameters.state.getProperty ("Kit_Name").toString(), "Mine");

    processor->kits.kitMenuResult (13);
    EXPECT_EQ (kitName(), "Broken");
    EXPECT_FLOAT_EQ (cutoffC(), 777.0f);
    EXPECT_EQ (processor->soundNames[3], "Mine_sound_3");

    processor->kits.kitMenuResult (2);
    EXPECT_EQ (kitName(), "Digits_Kit");
    processor->kits.kitMenuResult (0);
    EXPECT_EQ (kitName(), "Digits_Kit");
}

TEST_F (KitPresetsTest, DroppedFilesLoadOnlyKitFiles)
{
    const auto startupKit = kitName();
    const auto folder = juce::File::createTempFile ("drops");
    writeKitFile (folder.getChildFile ("Loud.VLP"), "Ignored_Inner_Name", 4321.0f);
    writeKitFile (folder.getChildFile ("Other.xml"), "Other", 99.0f);

    processor->kits.loadDroppedFiles ({ folder.getFullPathName() });
    processor->kits.loadDroppedFiles ({ folder.getChildFile ("Other.xml").getFullPathName() });
    processor->kits.loadDroppedFiles ({ "relative.vlp" });
    processor->kits.loadDroppedFiles ({});
    EXPECT_EQ (kitName(), startupKit);

    processor->kits.loadDroppedFiles ({ folder.getChildFile ("Loud.VLP").getFullPathName(), folder.getFullPathName() });
    EXPECT_EQ (kitName(), "Loud");
    EXPECT_FLOAT_EQ (cutoffC(), 4321.0f);
    EXPECT_EQ (processor->soundNames[0], "Ignored_Inner_Name_sound_0");
    folder.deleteRecursively();
}

TEST_F (KitPresetsTest, SaveAndLoadKitFilesWithTheirResults)
{
    const auto file = PresetFolder::root().getChildFile ("Saved.vlp");
    setPlainValue (*processor, "C_Cutoff", 2345.6f);
    EXPECT_TRUE (KitFile::savePresetFile (processor->parameters.copyState(), file).wasOk());
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Velmorin"));

    setPlainValue (*processor, "C_Cutoff", 100.0f);
    EXPECT_TRUE (processor->kits.loadKitFile (file).wasOk());
    EXPECT_NEAR (cutoffC(), 2345.6f, 0.01f);

    EXPECT_EQ (processor->kits.loadKitFile (PresetFolder::root().getChildFile ("none.vlp")).getErrorMessage(),
               "Invalid preset file supplied, could not load preset.");
    EXPECT_EQ (KitFile::savePresetFile ({}, file).getErrorMessage(), "Invalid preset data supplied, failed to save preset.");
    EXPECT_EQ (KitFile::savePresetFile (processor->parameters.copyState(), juce::File ("/proc/velmorin/kit.vlp")).getErrorMessage(),
               "Could not write preset to file.");
}

TEST_F (KitPresetsTest, HostileKitFilesChangeNothing)
{
    setPlainValue (*processor, "C_Cutoff", 1234.0f);
    const auto file = PresetFolder::root().getChildFile ("Hostile.vlp");

    const std::vector<std::string> contents = {
        std::string ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"5\xff\xfe\"/></Velmorin>"), // invalid UTF-8
        std::string ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"5\"/>"),                      // truncated
        std::string (300, '<'),
        std::string ("<a>") + std::string (2000, 'x'),
        [] { std::string s; for (int i = 0; i < 1000; ++i) s += "<a>"; return s; }(),       // too deep
    };

    for (const auto& content : contents)
    {
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
        EXPECT_TRUE (processor->kits.loadKitFile (file).failed());
        EXPECT_FLOAT_EQ (cutoffC(), 1234.0f);
    }
}

TEST_F (KitPresetsTest, NonFiniteValuesCountAsMissing)
{
    const auto file = PresetFolder::root().getChildFile ("Nan.vlp");
    file.replaceWithText ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"nan\"/><PARAM id=\"D_Cutoff\" value=\"inf\"/>"
                          "<PARAM id=\"E_Cutoff\" value=\"500\"/></Velmorin>");
    setPlainValue (*processor, "C_Cutoff", 1234.0f);

    EXPECT_TRUE (processor->kits.loadKitFile (file).wasOk());
    EXPECT_FLOAT_EQ (cutoffC(), 11000.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, "D_Cutoff"), 11000.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, "E_Cutoff"), 500.0f);
}
