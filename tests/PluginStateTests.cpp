#include "StateTestHelpers.h"

using namespace testing_helpers;

namespace
{
juce::MemoryBlock saveState (VelmorinAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The framework's blob: magic, length field (by default the text's length), text, zero.
juce::MemoryBlock blobOf (const std::string& xmlText, juce::int64 lengthField = -1, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) (lengthField >= 0 ? lengthField : (juce::int64) xmlText.size()));
    out.write (xmlText.data(), xmlText.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

struct PluginStateTest : PresetFolderTest
{
    VelmorinAudioProcessor processor;

    void restore (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }
};
}

TEST_F (PluginStateTest, FullRoundTripOnAFreshInstance)
{
    juce::Random random (12);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    processor.kitName = "My_Kit";
    for (int part = 0; part < 12; ++part)
        processor.soundNames.set (part, "Sound \"" + juce::String (part) + "\" <&>");
    processor.multiOutState = true;
    processor.ccMapper.lastCC = 74;
    processor.ccMapper.assignLastCC ("C_Cutoff");
    processor.ccMapper.lastCC = 1;
    processor.ccMapper.assignLastCC ("B_Pan");

    const auto blob = saveState (processor);

    VelmorinAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ (restored.getParameters()[i]->getValue(), processor.getParameters()[i]->getValue()) << i;
    EXPECT_EQ (restored.kitName, "My_Kit");
    EXPECT_EQ (restored.soundNames, processor.soundNames);
    EXPECT_TRUE (restored.multiOutState.load());
    EXPECT_EQ (restored.ccMapper.getAssignedController ("C_Cutoff"), 74);
    EXPECT_EQ (restored.ccMapper.getAssignedController ("B_Pan"), 1);

    // Hosts compare blobs: saving twice, and saving what was restored, give the same bytes.
    EXPECT_EQ (saveState (processor), blob);
    EXPECT_EQ (saveState (restored), blob);
}

TEST_F (PluginStateTest, BlobLayout)
{
    processor.kitName = "K";
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const char*> (blob.getData());

    ASSERT_GT (blob.getSize(), 8u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (blob.getSize(), 8u + length + 1u);
    EXPECT_EQ (bytes[8 + length], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Velmorin");
    EXPECT_EQ (xml->getStringAttribute ("Kit_Name"), "K");

    // A new instance plays the default kit, whose sounds B differ from its A.
    juce::StringArray tail;
    for (int i = numParameters; i < xml->getNumChildElements(); ++i)
        tail.add (xml->getChildElement (i)->getTagName());
    EXPECT_EQ (tail, juce::StringArray ({ "multiOutState", "C_Sound_Name", "C_Sharp_Sound_Name", "D_Sound_Name",
                                          "D_Sharp_Sound_Name", "E_Sound_Name", "F_Sound_Name", "F_Sharp_Sound_Name",
                                          "G_Sound_Name", "G_Sharp_Sound_Name", "A_Sound_Name", "A_Sharp_Sound_Name",
                                          "B_Sound_Name", "Velmorin_MIDI_MAP", "Preset_Name", "PATTERNS", "SOUNDS_B" }));
    EXPECT_EQ (xml->getChildByName ("multiOutState")->getStringAttribute ("multiOutState"), "0");
    EXPECT_EQ (xml->getChildByName ("Preset_Name")->getStringAttribute ("Preset_Name"), "K");

    // Saving leaves the kit name on the live tree.
    EXPECT_EQ (processor.parameters.state.getProperty ("Kit_Name").toString(), "K");
}

TEST_F (PluginStateTest, AValueSetJustBeforeSavingIsSaved)
{
    auto* cutoff = processor.parameters.getParameter ("C_Cutoff");
    cutoff->setValueNotifyingHost (0.25f);
    const auto blob = saveState (processor);

    VelmorinAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (restored.parameters.getParameter ("C_Cutoff")->getValue(), cutoff->getValue());
}

TEST_F (PluginStateTest, MalformedBlobsChangeNothing)
{
    setPlainValue (processor, "C_Cutoff", 1234.0f);
    processor.kitName = "Kept";
    const auto before = saveState (processor);
    const std::string good = "<Velmorin><PARAM id=\"C_Cutoff\" value=\"50\"/><Preset_Name Preset_Name=\"Changed\"/></Velmorin>";

    std::vector<juce::MemoryBlock> blobs = {
        juce::MemoryBlock(),
        juce::MemoryBlock ("VC2!\x05\0\0\0", 8),
        blobOf (good, -1, 0x12345678),
        blobOf (good, 0),
        blobOf (good, 0x80000010LL),
        blobOf ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"50\"/>"),          // truncated document
        blobOf ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"50\""),             // cut off inside a tag
        blobOf ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"5\xc3\x28\"/></Velmorin>"), // invalid UTF-8
        blobOf ("not xml at all"),
        blobOf ([] { std::string s; for (int i = 0; i < 5000; ++i) s += "<a>"; return s; }()),
    };

    for (size_t i = 0; i < blobs.size(); ++i)
    {
        restore (blobs[i]);
        EXPECT_EQ (saveState (processor), before) << "blob " << i;
    }

    // Arbitrary bytes behind a valid header.
    juce::Random random (3);
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock noise (8 + (size_t) random.nextInt (400));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        juce::ByteOrder::littleEndianInt (noise.getData());
        static_cast<juce::uint32*> (noise.getData())[0] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
        restore (noise);
    }
    EXPECT_EQ (saveState (processor), before);
}

TEST_F (PluginStateTest, LengthBeyondTheDataParsesWhatIsThere)
{
    restore (blobOf ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"50\"/></Velmorin>", 100000));
    EXPECT_FLOAT_EQ (plainValue (processor, "C_Cutoff"), 50.0f);
}

TEST_F (PluginStateTest, MissingElementsKeepTheirMembers)
{
    processor.multiOutState = true;
    processor.kitName = "Kit";
    processor.soundNames.set (1, "Kept");
    processor.ccMapper.lastCC = 9;
    processor.ccMapper.assignLastCC ("C_Pan");

    restore (blobOf ("<Other><PARAM id=\"C_Cutoff\" value=\"60\"/><PARAM id=\"D_Cutoff\"/>"
                     "<C_Sound_Name/><Preset_Name Preset_Name=\"New\"/></Other>"));

    EXPECT_TRUE (processor.multiOutState.load());
    EXPECT_EQ (processor.ccMapper.getAssignedController ("C_Pan"), 9);
    EXPECT_EQ (processor.soundNames[0], "");       // element without its attribute
    EXPECT_EQ (processor.soundNames[1], "Kept");
    EXPECT_EQ (processor.kitName, "New");
    EXPECT_FLOAT_EQ (plainValue (processor, "C_Cutoff"), 60.0f); // root tag not compared
    EXPECT_FLOAT_EQ (plainValue (processor, "D_Cutoff"), 11000.0f); // PARAM without value: default
}

TEST_F (PluginStateTest, AParameterTheStateDoesNotHoldIsUndoableFromItsFirstChange)
{
    restore (blobOf ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"60\"/></Velmorin>"));
    processor.undoManager.beginNewTransaction();
    setPlainValue (processor, ParameterIds::morph, 40.0f);
    (void) processor.parameters.copyState(); // the tree takes the value, as its timer would
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::morph), 0.0f);
}

TEST_F (PluginStateTest, NonFiniteValuesAreNeverInstalled)
{
    setPlainValue (processor, "C_Cutoff", 1234.0f);
    restore (blobOf ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"nan\"/><PARAM id=\"C_Level\" value=\"-inf\"/></Velmorin>"));
    EXPECT_FLOAT_EQ (plainValue (processor, "C_Cutoff"), 11000.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "C_Level"), -6.0f);
}

TEST_F (PluginStateTest, UserDefaultIsTheStartUpState)
{
    setPlainValue (processor, "C_Cutoff", 2222.0f);
    processor.kitName = "Whatever";
    processor.saveCurrentStateAsDefault();
    ASSERT_TRUE (PresetFolder::userDefaultFile().existsAsFile());
    EXPECT_TRUE (PresetFolder::listUserKits().contains ("User_Default"));

    VelmorinAudioProcessor next;
    EXPECT_EQ (next.kitName, "User_Default");
    EXPECT_EQ (next.parameters.state.getProperty ("Kit_Name").toString(), "User_Default");
    EXPECT_FLOAT_EQ (plainValue (next, "C_Cutoff"), 2222.0f);
}

TEST_F (PluginStateTest, UnreadableUserDefaultStillNamesTheKit)
{
    PresetFolder::root().createDirectory();
    PresetFolder::userDefaultFile().replaceWithText ("garbage");
    VelmorinAudioProcessor next;
    EXPECT_EQ (next.kitName, "User_Default");
    EXPECT_FLOAT_EQ (plainValue (next, "C_Cutoff"), 11000.0f);
}
