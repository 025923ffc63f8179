// A part's choke group belongs to the kit: saved and loaded with kits and host
// states, reset by INITIALIZE PARAMETERS, untouched by sounds; a malformed
// value costs its own part's group and nothing else.

#include "StateTestHelpers.h"
#include "state/KitFile.h"
#include "state/SoundPresets.h"

using namespace testing_helpers;

namespace
{
// Checks where a part's choke group is kept by driving a whole processor through both ways of
// storing it, kit files and host state blobs. Groups are set and read through the parameters. The
// storage tests overwrite them before a load, so that a right value afterwards must come from what
// was loaded. state() takes the processor's own blob, while blobOf() wraps hand-written XML as
// one, which lets a test store values the parameters would not hold.
struct ChokeGroupStorage : PresetFolderTest
{
    VelmorinAudioProcessor processor;

    int groupOf (int part) { return juce::roundToInt (plainValue (processor, chokeGroupParameterId (part))); }
    void setGroup (int part, int group) { setPlainValue (processor, chokeGroupParameterId (part), (float) group); }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    static juce::MemoryBlock blobOf (const juce::String& xml)
    {
        // The layout of JUCE's copyXmlToBinary: a marker, the text's length in UTF-8 bytes, the
        // text, and a closing zero that the length leaves out.
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out << xml;
        out.writeByte (0);
        return out.getMemoryBlock();
    }
};
}

TEST_F (ChokeGroupStorage, AKitAndAStateWithGroupsSaveLoadAndSaveToTheSameBytes)
{
    // Every value from 0 to 4 occurs, most of them shared and 3 held by one part alone.
    const int groups[numParts] { 0, 0, 0, 0, 1, 1, 2, 2, 3, 4, 4, 0 };
    for (int part = 0; part < numParts; ++part)
        setGroup (part, groups[part]);

    ASSERT_TRUE (processor.kits.saveUserKit ("Grouped").wasOk());
    const auto kitFile = KitPresets::userKitFile ("Grouped");
    const auto savedKit = kitFile.loadFileAsString();
    const auto savedState = state();

    // Only part 8 was in group 3, so a load that changed nothing would fail for the other eleven
    // parts.
    for (int part = 0; part < numParts; ++part)
        setGroup (part, 3);
    ASSERT_TRUE (processor.kits.loadKitFile (kitFile).wasOk());
    for (int part = 0; part < numParts; ++part)
        EXPECT_EQ (groupOf (part), groups[part]) << part;
    ASSERT_TRUE (processor.kits.saveUserKit ("Grouped").wasOk());
    EXPECT_EQ (kitFile.loadFileAsString(), savedKit);

    // A new processor has seen none of the edits above, so equal bytes mean that the blob alone
    // carried them.
    VelmorinAudioProcessor restored;
    restored.setStateInformation (savedState.getData(), (int) savedState.getSize());
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    EXPECT_EQ (again, savedState);
}

TEST_F (ChokeGroupStorage, AMalformedGroupIsDroppedForItsPartAlone)
{
    // Every part starts in group 1; a dropped value leaves its part in NONE.
    struct Case { const char* value; int group; };
    // "4.0" is whole and within 0 to 4, so it counts; 5 and -1 are out of range, and 2.5 and 4.5
    // lie between groups.
    const Case cases[numParts] {
        { "2", 2 }, { "4.0", 4 }, { "0", 0 }, { "5", 0 }, { "-1", 0 }, { "2.5", 0 },
        { "x", 0 }, { "4.5", 0 }, { "", 0 }, { "nan", 0 }, { "3", 3 }, { "99999999999", 0 },
    };
    juce::String params;
    for (int part = 0; part < numParts; ++part)
        params << "<PARAM id=\"" << chokeGroupParameterId (part) << "\" value=\"" << cases[part].value << "\"/>";
    const auto document = "<Velmorin><PARAM id=\"C_Cutoff\" value=\"500\"/>" + params + "</Velmorin>";

    const auto check = [&] (const char* road)
    {
        EXPECT_FLOAT_EQ (plainValue (processor, "C_Cutoff"), 500.0f) << road;
        for (int part = 0; part < numParts; ++part)
            EXPECT_EQ (groupOf (part), cases[part].group) << road << ", value \"" << cases[part].value << "\"";
    };

    // No case expects 1, so a part the load passed over would show.
    for (int part = 0; part < numParts; ++part)
        setGroup (part, 1);
    const auto file = PresetFolder::root().getChildFile ("Malformed.vlp");
    ASSERT_TRUE (PresetFolder::root().createDirectory());
    ASSERT_TRUE (file.replaceWithText (document));
    ASSERT_TRUE (processor.kits.loadKitFile (file).wasOk());
    check ("kit");

    // Without going back to 1, the groups left by the kit would already match the table and prove
    // nothing about the host state.
    for (int part = 0; part < numParts; ++part)
        setGroup (part, 1);
    const auto blob = blobOf (document);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    check ("host state");
}

TEST_F (ChokeGroupStorage, TheGroupIsTheKitsAndNotTheSounds)
{
    setGroup (3, 2);
    SoundPresets sounds (3, processor.parameters, processor.randomizer, processor.factorySounds, processor.soundNames);
    sounds.soundMenuResult (5);
    EXPECT_EQ (groupOf (3), 2) << "choosing a sound";

    ASSERT_TRUE (sounds.saveUserSound ("Mine").wasOk());
    // The raw text is searched, so the group would be found under any name containing the word.
    EXPECT_FALSE (SoundPresets::userSoundFile ("Mine").loadFileAsString().contains ("Choke"));

    processor.bulkActions.initializeParameters();
    EXPECT_EQ (groupOf (3), 0);
}
