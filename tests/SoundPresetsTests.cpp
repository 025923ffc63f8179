/*
 * Tests the sound presets of one part, D, inside a real processor. makeSound builds a sound
 * document, which reaches the part either directly through applySound or as a file in the sounds
 * folder that SoundPresets lists and loads. A successful load changes the part's parameters and
 * its entry in soundNames, and that name is also what next and previous use to find their place.
 * Because of this the tests can set the name by hand to choose a starting point.
 */
#include "StateTestHelpers.h"
#include "state/SoundPresets.h"

#include <map>
#include <set>

using namespace testing_helpers;

namespace
{
// A sound document with every attribute at `value` (normalised) unless overridden.
juce::String makeSound (const juce::String& name, float value, std::map<juce::String, juce::String> overrides = {})
{
    juce::XmlElement sound ("VELMORIN_SOUND");
    for (const auto* attribute : { "Carrier_Freq", "Carrier_Freq_Prob", "Modulator_Freq", "Modulator_Freq_Prob", "FM_Depth",
                                   "FM_Depth_Prob", "Oscillator_Feedback", "Oscillator_Feedback_Prob", "Cutoff", "Cutoff_Prob",
                                   "Resonance", "Resonance_Prob", "Filter_Mode", "Filter_Mod_Depth", "Filter_Mod_Depth_Prob",
                                   "Amp_Env_Attack", "Amp_Env_Attack_Prob", "Amp_Env_Release", "Amp_Env_Release_Prob",
                                   "Amp_Env_Attack_Curve", "Amp_Env_Attack_Curve_Prob", "Amp_Env_Release_Curve",
                                   "Amp_Env_Release_Curve_Prob", "Pitch_Env_Release", "Pitch_Env_Release_Prob",
                                   "Pitch_Env_Release_Curve", "Pitch_Env_Release_Curve_Prob", "Pitch_Env_Loop", "Pitch_Env_Depth",
                                   "Pitch_Env_Depth_Prob", "Level", "Velocity_Tracking", "Drive" })
        sound.setAttribute (attribute, value);
    // Makes applySound take the tuned attributes that follow; with 0 it leaves the part's values
    // alone. use_feed_mode isn't written by default, so a test that needs it has to add it.
    sound.setAttribute ("use_tuned_mode", 1);
    for (const auto* attribute : { "Tuned_Mode", "Carrier_Note", "Carrier_Note_Prob", "Carrier_Cents", "Modulator_Note",
                                   "Modulator_Note_Prob", "Modulator_Cents" })
        sound.setAttribute (attribute, value);
    sound.setAttribute ("Sound_Name", name);

    // An empty text removes the attribute, which is how a test makes one missing, so an empty
    // value can't be written this way. Keys not set above are added.
    for (const auto& [key, text] : overrides)
        text.isEmpty() ? sound.removeAttribute (key) : sound.setAttribute (key, text);
    return sound.toString();
}

struct SoundPresetsTest : PresetFolderTest
{
    std::unique_ptr<VelmorinAudioProcessor> processor;
    std::unique_ptr<SoundPresets> presets; // part D (2)

    void SetUp() override
    {
        PresetFolderTest::SetUp();
        processor = std::make_unique<VelmorinAudioProcessor>();
        presets = std::make_unique<SoundPresets> (2, processor->parameters, processor->randomizer,
                                                  processor->factorySounds, processor->soundNames);
    }

    static void writeUserSound (const juce::String& fileName, const juce::String& text)
    {
        PresetFolder::soundsFolder().createDirectory();
        PresetFolder::soundsFolder().getChildFile (fileName).replaceWithText (text);
    }

    juce::String name() const { return processor->soundNames[2]; }
    // Normalised, 0 to 1; plainValue gives a parameter in its own units.
    float value (const juce::String& suffix) { return processor->parameters.getParameter ("D_" + suffix)->getValue(); }
};
}

TEST_F (SoundPresetsTest, CreatesTheSoundsFolder)
{
    EXPECT_TRUE (PresetFolder::soundsFolder().isDirectory());
}

TEST_F (SoundPresetsTest, FactorySoundsFormARing)
{
    processor->soundNames.set (2, "SYNTH_TunnelBass");
    presets->selectNextSound();
    EXPECT_EQ (name(), "FX_1_4");
    presets->selectPreviousSound();
    EXPECT_EQ (name(), "SYNTH_TunnelBass");
    presets->selectPreviousSound();
    EXPECT_EQ (name(), "SYNTH_StormTrooper");

    processor->soundNames.set (2, "KICK_Cavern");
    presets->selectNextSound();
    EXPECT_EQ (name(), "KICK_Click");

    // "Init" with no user sounds goes to the first factory sound.
    processor->soundNames.set (2, "Init");
    presets->selectPreviousSound();
    EXPECT_EQ (name(), "FX_1_4");
}

TEST_F (SoundPresetsTest, UserSoundsFormTheirOwnRing)
{
    for (const auto* file : { "a", "b", "c" })
        writeUserSound (juce::String (file) + ".vlms", makeSound (juce::String (file), 0.5f));

    processor->soundNames.set (2, "Init"); // in neither list: next takes the second, previous the last
    // The unknown name counts as place 0 of a, b, c: next gives place 1, b, and previous wraps
    // round to place 2, c.
    presets->selectNextSound();
    EXPECT_EQ (name(), "b");
    processor->soundNames.set (2, "Init");
    presets->selectPreviousSound();
    EXPECT_EQ (name(), "c");
    presets->selectNextSound();
    EXPECT_EQ (name(), "a");

    // A file whose name differs from the name inside: the part shows the inner name,
    // which is in neither list.
    writeUserSound ("d.vlms", makeSound ("Inner", 0.5f));
    presets->selectNextSound();
    EXPECT_EQ (name(), "b");
    presets->soundMenuResult (183 + 3); // user sound 3: "d"
    EXPECT_EQ (name(), "Inner");
    // Inner isn't a list entry, so the place is 0 again and next gives b; from d, the last of the
    // four, it would have wrapped to a.
    presets->selectNextSound();
    EXPECT_EQ (name(), "b");
}

TEST_F (SoundPresetsTest, UserListIsRereadOnlyWhenTheCountChanges)
{
    writeUserSound ("a.vlms", makeSound ("a", 0.5f));
    presets->refreshUserSounds();
    EXPECT_EQ (presets->getUserSoundNames(), juce::StringArray ({ "a" }));

    // One file goes and one comes, so the count stays 1 and the old list remains, naming a file
    // that no longer exists. The next file makes the count 2, and the reread list is sorted: m, z.
    PresetFolder::soundsFolder().getChildFile ("a.vlms").deleteFile();
    writeUserSound ("z.vlms", makeSound ("z", 0.5f));
    presets->refreshUserSounds();
    EXPECT_EQ (presets->getUserSoundNames(), juce::StringArray ({ "a" }));

    writeUserSound ("m.vlms", makeSound ("m", 0.5f));
    presets->refreshUserSounds();
    EXPECT_EQ (presets->getUserSoundNames(), juce::StringArray ({ "m", "z" }));
}

TEST_F (SoundPresetsTest, ApplyingASoundSetsTheSoundAndLeavesThePartsMixAlone)
{
    setPlainValue (*processor, "D_Pan", 40.0f);
    setPlainValue (*processor, "D_Trigger_Probability", 70.0f);
    setPlainValue (*processor, "D_Velocity_Random_Amount", 20.0f);
    setPlainValue (*processor, "D_Solo", 1.0f);
    // Starts at 1 so that a reset shows: the sound has no use_feed_mode, and applying it puts the
    // mode back to 0.
    setPlainValue (*processor, "D_oscillator_feedback_mode", 1.0f);

    const auto sound = juce::parseXML (makeSound ("S", 0.25f, { { "Cutoff", "1.7" }, { "Resonance", "-3" }, { "FM_Depth", "" },
                                                               { "Drive", "nan" } }));
    // Read before the sound is applied, since attributes that are missing or not numbers must
    // leave these values as they were.
    const auto fmDepth = value ("FM_Depth"), drive = value ("Drive");
    const auto otherName = processor->soundNames[3];
    presets->applySound (sound.get());

    EXPECT_EQ (name(), "S");
    EXPECT_NEAR (value ("Carrier_Freq"), 0.25f, 1e-3f);
    EXPECT_NEAR (value ("Cutoff_Prob"), 0.25f, 1e-3f);
    EXPECT_NEAR (value ("Carrier_Note"), 0.25f, 0.01f);
    EXPECT_EQ (value ("Cutoff"), 1.0f);    // limited by the range
    EXPECT_EQ (value ("Resonance"), 0.0f);
    EXPECT_EQ (value ("FM_Depth"), fmDepth); // missing: kept
    EXPECT_EQ (value ("Drive"), drive);      // not a number: kept
    EXPECT_EQ (plainValue (*processor, "D_oscillator_feedback_mode"), 0.0f);
    EXPECT_EQ (plainValue (*processor, "D_Pan"), 40.0f);
    EXPECT_EQ (plainValue (*processor, "D_Trigger_Probability"), 70.0f);
    EXPECT_EQ (plainValue (*processor, "D_Velocity_Random_Amount"), 20.0f);
    EXPECT_EQ (plainValue (*processor, "D_Solo"), 1.0f);
    EXPECT_EQ (processor->soundNames[3], otherName);
}

TEST_F (SoundPresetsTest, TunedModeAndFeedbackModeFlags)
{
    const auto tunedBefore = value ("Carrier_Note");
    const auto withoutTuned = juce::parseXML (makeSound ("A", 0.9f, { { "use_tuned_mode", "0" } }));
    presets->applySound (withoutTuned.get());
    EXPECT_EQ (value ("Carrier_Note"), tunedBefore);

    // This document has both flags on: use_feed_mode lets the feedback mode through, and
    // use_tuned_mode is still 1 from makeSound, so the note that A left alone now changes.
    const auto withFeedMode = juce::parseXML (makeSound ("B", 0.9f, { { "use_feed_mode", "1" }, { "oscillator_feedback_mode", "1.0" } }));
    presets->applySound (withFeedMode.get());
    EXPECT_EQ (plainValue (*processor, "D_oscillator_feedback_mode"), 1.0f);
    EXPECT_NEAR (value ("Carrier_Note"), 0.9f, 0.01f);
}

TEST_F (SoundPresetsTest, ForeignOrBrokenDocumentsChangeNothing)
{
    const auto before = value ("Cutoff");
    const auto nameBefore = name();
    // The attribute names are right and the root tag is wrong, so the tag decides. The null
    // pointer applied after it is what parseXML returns for text it can't parse.
    const auto foreign = juce::parseXML ("<Velmorin Cutoff=\"0.1\" Sound_Name=\"X\"/>");
    presets->applySound (foreign.get());
    presets->applySound (nullptr);

    writeUserSound ("broken.vlms", "<VELMORIN_SOUND Cutoff=\"0.1\"");
    // The byte ff can't occur in UTF-8. It is written as raw data, so it reaches the file
    // unchanged. The hex escape ends at the backslash that follows it.
    const std::string invalidUtf8 = "<VELMORIN_SOUND Cutoff=\"0.1\xff\"/>";
    PresetFolder::soundsFolder().getChildFile ("binary.vlms").replaceWithData (invalidUtf8.data(), invalidUtf8.size());
    presets->refreshUserSounds();
    presets->loadUserSound (0);
    presets->loadUserSound (1);
    // The list holds the two broken files at 0 and 1, so 7 lies beyond its end and must be
    // ignored.
    presets->loadUserSound (7);

    EXPECT_EQ (value ("Cutoff"), before);
    EXPECT_EQ (name(), nameBefore);
}

TEST_F (SoundPresetsTest, MenuIdsAndRandomChoiceCoverBothLists)
{
    writeUserSound ("u1.vlms", makeSound ("u1", 0.5f));
    presets->refreshUserSounds();

    const auto kickDust = processor->factorySounds.names.indexOf ("KICK_Dust");
    // Ids count from 1, as 0 means that the menu was closed without a choice: factory sounds take
    // 1 to 182 and user sounds start at 183.
    presets->soundMenuResult (kickDust + 1);
    EXPECT_EQ (name(), "KICK_Dust");
    EXPECT_NEAR (value ("Cutoff"), 0.17f, 1e-4f);
    EXPECT_NEAR (value ("Pitch_Env_Release_Prob"), 0.4325f, 1e-4f);
    presets->soundMenuResult (183);
    EXPECT_EQ (name(), "u1");
    presets->soundMenuResult (0);
    EXPECT_EQ (name(), "u1");

    // 182 factory sounds and one user sound share the draw.
    std::set<juce::String> chosen;
    presets->setSeed (3);
    // If all 183 sounds were equally likely, 3000 draws would give about 16 of each, so u1 is
    // almost certain to turn up. More than 150 different names shows a wide spread, and the fixed
    // seed keeps the result the same from run to run.
    for (int i = 0; i < 3000; ++i)
    {
        presets->selectRandomSound();
        chosen.insert (name());
    }
    EXPECT_EQ (chosen.count ("u1"), 1u);
    EXPECT_GT (chosen.size(), 150u);
}
