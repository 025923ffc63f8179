// The factory sounds and kits: the documents as the instrument stores them, the
// two tables in their fixed order, and sound design that holds up when every
// sound and kit is rendered with the real engine.

#include "FactorySoundAnalysis.h"
#include "TestHelpers.h"
#include "engine/SoundMorph.h"
#include "state/PresetFolder.h"

#include <FactoryContentData.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace factory_analysis;

namespace
{
const char* const factorySoundNames[] = {
    // FX
    "FX_1_4",
    "FX_64c",
    "FX_AlarmDrama",
    "FX_AlienPresence",
    "FX_BackStab",
    "FX_Bonus",
    "FX_BrokenMarimba",
    "FX_Bubble",
    "FX_Caution",
    "FX_CavernImpulse",
    "FX_Consequence",
    "FX_Crescendo",
    "FX_Cymru",
    "FX_Driller",
    "FX_DroidTalk",
    "FX_FloppyGame",
    "FX_Frogger",
    "FX_Gastric",
    "FX_Grit",
    "FX_Hysterical",
    "FX_Insectoid",
    "FX_Invert",
    "FX_Jitter",
    "FX_Plongee",
    "FX_Prehistoire",
    "FX_Quoth",
    "FX_Radial",
    "FX_Rolling",
    "FX_Rotor",
    "FX_Soundbwoy",
    "FX_Stabme",
    "FX_SurfinBird",
    "FX_Sweep1",
    "FX_Sweep2",
    "FX_Tale",
    "FX_Talkative",
    "FX_ToothDecay",
    "FX_Transition",
    "FX_Ufology",
    "FX_We_Have_Explosives_2",
    // HAT
    "HAT_Brushed",
    "HAT_Buzz",
    "HAT_Comb",
    "HAT_Compute",
    "HAT_Conformance",
    "HAT_Copyshop",
    "HAT_GrungeCymbal",
    "HAT_Vostrel1",
    "HAT_Vostrel2",
    "HAT_Vostrel3",
    "HAT_Vostrel4",
    "HAT_Vostrel5",
    "HAT_Metal",
    "HAT_Minuscule",
    "HAT_Tonal",
    "HAT_Wonky",
    // KICK
    "KICK_Bouncing",
    "KICK_Bouncy",
    "KICK_Cavern",
    "KICK_Click",
    "KICK_Dimensions",
    "KICK_Droid",
    "KICK_Dust",
    "KICK_Empty",
    "KICK_Fat",
    "KICK_Floor",
    "KICK_Fog",
    "KICK_Future",
    "KICK_Gabba1",
    "KICK_Gabba2",
    "KICK_Indus",
    "KICK_Vostrel1",
    "KICK_Vostrel2",
    "KICK_Vostrel3",
    "KICK_Vostrel4",
    "KICK_Vostrel5",
    "KICK_Vostrel6",
    "KICK_Vostrel7",
    "KICK_Vostrel8",
    "KICK_Vostrel9",
    "KICK_Max_Out",
    "KICK_Plastic",
    "KICK_Plastic2",
    "KICK_Pops",
    "KICK_Ringing",
    "KICK_Straight",
    "KICK_Styx",
    // NOISE
    "NOISE_Vostrel1",
    "NOISE_Vostrel2",
    "NOISE_Vostrel3",
    // PERC
    "PERC_4roses",
    "PERC_AngryGong",
    "PERC_Angst",
    "PERC_B_Hell",
    "PERC_Bells",
    "PERC_Bits",
    "PERC_BouncyGong",
    "PERC_Castanet",
    "PERC_Clicker",
    "PERC_Cobra",
    "PERC_Crisp",
    "PERC_DinerTime",
    "PERC_DustSteps",
    "PERC_EarHole",
    "PERC_Earworm",
    "PERC_FanfareDrum",
    "PERC_Field",
    "PERC_Flipper",
    "PERC_Friday13th",
    "PERC_Ghostly",
    "PERC_GlassKnock",
    "PERC_GlassTick",
    "PERC_GlitchHit",
    "PERC_LameCowbell",
    "PERC_Lunar_Zap",
    "PERC_MetalParty",
    "PERC_Overtone",
    "PERC_Physical",
    "PERC_Oxbow",
    "PERC_Reso",
    "PERC_ResonantHit",
    "PERC_RingTom",
    "PERC_Rolling",
    "PERC_SickRim",
    "PERC_Space_Disco",
    "PERC_Tick",
    "PERC_TonalClick",
    "PERC_TornTom",
    "PERC_ToyTom",
    "PERC_TribalDigits",
    "PERC_Trill",
    "PERC_TunnelParty",
    "PERC_WaterRim",
    "PERC_We_Have_Explosives",
    "PERC_Woodblock",
    "PERC_Zapping",
    // SNR
    "SNR_Can",
    "SNR_Circuits",
    "SNR_Clicking",
    "SNR_Clou",
    "SNR_Crunch1",
    "SNR_Crunch2",
    "SNR_Crushed",
    "SNR_Crushed2",
    "SNR_Dirt",
    "SNR_Frogs",
    "SNR_Grainy",
    "SNR_Vostrel1",
    "SNR_Vostrel2",
    "SNR_Vostrel3",
    "SNR_Vostrel4",
    "SNR_Vostrel5",
    "SNR_Vostrel6",
    "SNR_Metal",
    "SNR_Mikro",
    "SNR_Pinched",
    "SNR_Rim1",
    "SNR_Rim2",
    "SNR_Robotic1",
    "SNR_Robotic2",
    "SNR_Robotic3",
    "SNR_Smack",
    "SNR_Stick",
    "SNR_Trash",
    // SYNTH
    "SYNTH_Acidic",
    "SYNTH_Artificial",
    "SYNTH_Bleep",
    "SYNTH_BounceBass",
    "SYNTH_Burn",
    "SYNTH_Contrepoint",
    "SYNTH_DrunkenStyle",
    "SYNTH_Erratic",
    "SYNTH_FatBass",
    "SYNTH_Fmsah",
    "SYNTH_Garage",
    "SYNTH_GlassBass",
    "SYNTH_GlitchyViolin",
    "SYNTH_Jingle",
    "SYNTH_MusicBox",
    "SYNTH_PseudoSequence",
    "SYNTH_StormTrooper",
    "SYNTH_TunnelBass",};

struct KitRow
{
    const char* name;
    std::array<const char*, 12> sounds;
};

const KitRow factoryKitRows[] = {
    { "Clicking_Kit", { "KICK_Click", "PERC_Physical", "SNR_Clicking", "SNR_Stick", "HAT_Minuscule", "HAT_Wonky", "FX_Frogger", "FX_SurfinBird", "PERC_GlassTick", "PERC_TonalClick", "SYNTH_GlitchyViolin", "FX_Tale" } },
    { "Digits_Kit", { "KICK_Floor", "KICK_Pops", "SNR_Rim2", "PERC_SickRim", "HAT_Compute", "HAT_Brushed", "PERC_DustSteps", "PERC_WaterRim", "FX_Quoth", "FX_Talkative", "SYNTH_Burn", "SYNTH_Burn" } },
    { "Glitch_Kit", { "KICK_Plastic2", "KICK_Plastic", "SNR_Robotic2", "SNR_Pinched", "HAT_Comb", "HAT_Wonky", "PERC_Earworm", "PERC_ResonantHit", "FX_Driller", "FX_Frogger", "SYNTH_Fmsah", "SYNTH_PseudoSequence" } },
    { "Hardcore_Kit", { "KICK_Max_Out", "KICK_Gabba1", "SNR_Trash", "SNR_Circuits", "HAT_GrungeCymbal", "FX_Radial", "PERC_EarHole", "PERC_RingTom", "FX_Grit", "FX_Plongee", "SYNTH_Burn", "SYNTH_GlassBass" } },
    { "Industrial_Kit", { "KICK_Cavern", "KICK_Indus", "SNR_Crunch2", "SNR_Trash", "HAT_Buzz", "HAT_GrungeCymbal", "PERC_AngryGong", "PERC_MetalParty", "FX_Caution", "FX_Gastric", "SYNTH_Garage", "SYNTH_Jingle" } },
    { "Leftfield_Kit", { "KICK_Dust", "KICK_Ringing", "SNR_Can", "SNR_Crushed2", "HAT_Conformance", "HAT_Copyshop", "PERC_Clicker", "PERC_TribalDigits", "FX_Prehistoire", "FX_Radial", "SYNTH_GlassBass", "SYNTH_TunnelBass" } },
    { "Melodic_Kit", { "SYNTH_MusicBox", "SYNTH_MusicBox", "SYNTH_MusicBox", "SYNTH_MusicBox", "SYNTH_MusicBox", "SYNTH_MusicBox", "FX_BrokenMarimba", "FX_BrokenMarimba", "PERC_TornTom", "PERC_TribalDigits", "PERC_TribalDigits", "SYNTH_Bleep" } },
    { "Nasty_Kit", { "KICK_Straight", "KICK_Dimensions", "SNR_Crushed2", "SNR_Crunch2", "HAT_Comb", "HAT_Comb", "PERC_Ghostly", "PERC_ToyTom", "FX_Caution", "FX_ToothDecay", "SYNTH_DrunkenStyle", "SYNTH_BounceBass" } },
    { "Randomized1_Kit", { "KICK_Future", "KICK_Dimensions", "SNR_Dirt", "SNR_Metal", "HAT_Compute", "HAT_Metal", "PERC_ToyTom", "PERC_Reso", "FX_Jitter", "FX_Sweep2", "SYNTH_Acidic", "SYNTH_Bleep" } },
    { "Randomized2_Kit", { "KICK_Dust", "KICK_Ringing", "SNR_Can", "SNR_Crushed2", "HAT_Conformance", "HAT_Conformance", "PERC_Clicker", "PERC_TribalDigits", "FX_Prehistoire", "FX_Prehistoire", "SYNTH_GlassBass", "SYNTH_TunnelBass" } },
    { "Randomized3_Kit", { "KICK_Click", "PERC_Physical", "SNR_Clicking", "SNR_Stick", "HAT_Minuscule", "HAT_Metal", "FX_Frogger", "FX_SurfinBird", "PERC_GlassTick", "PERC_TonalClick", "SYNTH_PseudoSequence", "FX_64c" } },
    { "Technoid_Kit", { "KICK_Future", "KICK_Dimensions", "SNR_Dirt", "SNR_Metal", "HAT_Compute", "HAT_Metal", "PERC_ToyTom", "PERC_Reso", "FX_Jitter", "FX_Sweep1", "SYNTH_Acidic", "SYNTH_Bleep" } },};

const char* const soundAttributes[] = {
    "Carrier_Freq", "Carrier_Freq_Prob", "Modulator_Freq", "Modulator_Freq_Prob",
    "FM_Depth", "FM_Depth_Prob", "Oscillator_Feedback", "Oscillator_Feedback_Prob",
    "Cutoff", "Cutoff_Prob", "Resonance", "Resonance_Prob", "Filter_Mode",
    "Filter_Mod_Depth", "Filter_Mod_Depth_Prob", "Amp_Env_Attack", "Amp_Env_Attack_Prob",
    "Amp_Env_Release", "Amp_Env_Release_Prob", "Amp_Env_Attack_Curve", "Amp_Env_Attack_Curve_Prob",
    "Amp_Env_Release_Curve", "Amp_Env_Release_Curve_Prob", "Pitch_Env_Release", "Pitch_Env_Release_Prob",
    "Pitch_Env_Release_Curve", "Pitch_Env_Release_Curve_Prob", "Pitch_Env_Loop",
    "Pitch_Env_Depth", "Pitch_Env_Depth_Prob", "Level", "Velocity_Tracking", "Drive",
    "use_tuned_mode", "Tuned_Mode", "Carrier_Note", "Carrier_Note_Prob", "Carrier_Cents",
    "Modulator_Note", "Modulator_Note_Prob", "Modulator_Cents", "Sound_Name",
};

const PartParam tunedGroup[] = { PartParam::tunedMode, PartParam::carrierNote, PartParam::carrierNoteProb,
                                 PartParam::carrierCents, PartParam::modulatorNote, PartParam::modulatorNoteProb,
                                 PartParam::modulatorCents };

// The part's settings that a sound document leaves to the kit (Level among them, which a
// kit balances itself).
const PartParam kitOnlyGroup[] = { PartParam::oscillatorFeedbackMode, PartParam::triggerProbability,
                                   PartParam::velocityRandomAmount, PartParam::level, PartParam::pan,
                                   PartParam::solo, PartParam::mute };

template <std::size_t size>
bool inGroup (const PartParam (&group)[size], PartParam p)
{
    return std::find (std::begin (group), std::end (group), p) != std::end (group);
}

bool inTunedGroup (PartParam p)
{
    return inGroup (tunedGroup, p);
}

// Parameters a sound document carries.
bool isSoundParameter (PartParam p)
{
    return ! inGroup (kitOnlyGroup, p) && ! inTunedGroup (p);
}

// The processor is built once: construction registers the tables under test.
VelmorinAudioProcessor& sharedProcessor()
{
    static VelmorinAudioProcessor processor;
    return processor;
}

juce::String embeddedText (const juce::String& fileNameEnd)
{
    for (int i = 0; i < FactoryContentData::namedResourceListSize; ++i)
    {
        const auto* name = FactoryContentData::namedResourceList[i];
        if (juce::String (FactoryContentData::getNamedResourceOriginalFilename (name)).endsWith (fileNameEnd))
        {
            int size = 0;
            const auto* data = FactoryContentData::getNamedResource (name, size);
            return juce::String::fromUTF8 (data, size);
        }
    }
    return {};
}
} // namespace

TEST (FactoryContent, TablesHoldEverySoundAndKitInOrder)
{
    auto& processor = sharedProcessor();

    ASSERT_EQ (processor.factorySounds.size(), (int) std::size (factorySoundNames));
    ASSERT_EQ (processor.factorySounds.names.size(), 182);
    for (int i = 0; i < 182; ++i)
        EXPECT_EQ (processor.factorySounds.names[i], factorySoundNames[i]) << "position " << i;

    ASSERT_EQ (processor.factoryKits.size(), 12);
    for (int k = 0; k < 12; ++k)
    {
        const auto& row = factoryKitRows[k];
        EXPECT_EQ (processor.factoryKits.names[k], row.name);

        const auto* kit = processor.factoryKits.getPreset (k);
        ASSERT_NE (kit, nullptr);
        ASSERT_EQ (kit->getNumAttributes(), 13) << row.name;
        for (int part = 0; part < 12; ++part)
        {
            EXPECT_EQ (kit->getAttributeName (part), partPrefix (part) + "_Sound_Name") << row.name;
            EXPECT_EQ (kit->getAttributeValue (part), row.sounds[(size_t) part]) << row.name << " part " << part;
        }
        EXPECT_EQ (kit->getAttributeName (12), "Kit_Name");
    }
}

TEST (FactoryContent, LoadingAFactoryKitInstallsItsNames)
{
    // Without a user default a new instance starts with "Leftfield_Kit".
    PresetFolder::userDefaultFile().deleteFile();
    VelmorinAudioProcessor processor;
    EXPECT_EQ (processor.kitName, "Leftfield_Kit");
    EXPECT_EQ (processor.soundNames[0], "KICK_Dust");
    EXPECT_FLOAT_EQ (testing_helpers::plainValue (processor, "C_Cutoff"), 55.0f);

    for (int k = 0; k < 12; ++k)
    {
        const auto& row = factoryKitRows[(k + 7) % 12]; // never the kit already loaded
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset ((k + 7) % 12));

        EXPECT_EQ (processor.kitName, row.name);
        for (int part = 0; part < 12; ++part)
            EXPECT_EQ (processor.soundNames[part], row.sounds[(size_t) part]) << row.name << " part " << part;
    }
}

TEST (FactoryContent, SoundDocumentsHaveTheStoredFormat)
{
    auto& sounds = sharedProcessor().factorySounds;

    for (int i = 0; i < sounds.size(); ++i)
    {
        const auto& sound = *sounds.getPreset (i);
        const auto name = sounds.names[i];
        SCOPED_TRACE (name.toStdString());

        EXPECT_EQ (sound.getTagName(), "VELMORIN_SOUND");
        EXPECT_EQ (sound.getNumChildElements(), 0);
        ASSERT_EQ (sound.getNumAttributes(), (int) std::size (soundAttributes));
        for (int a = 0; a < sound.getNumAttributes(); ++a)
            EXPECT_EQ (sound.getAttributeName (a), soundAttributes[a]);

        for (int a = 0; a < 33; ++a)
        {
            const auto value = sound.getAttributeValue (a);
            EXPECT_TRUE (value.containsOnly ("0123456789.")) << soundAttributes[a] << " = " << value;
            EXPECT_GE (value.getDoubleValue(), 0.0);
            EXPECT_LE (value.getDoubleValue(), 1.0);
        }

        // The tuned-mode group is stored at its defaults: off, note 36, no detune.
        EXPECT_EQ (sound.getStringAttribute ("use_tuned_mode"), "1");
        EXPECT_EQ (sound.getDoubleAttribute ("Tuned_Mode"), 0.0);
        EXPECT_NEAR (sound.getDoubleAttribute ("Carrier_Note"), 36.0 / 127.0, 1e-12);
        EXPECT_NEAR (sound.getDoubleAttribute ("Modulator_Note"), 36.0 / 127.0, 1e-12);
        for (auto* half : { "Carrier_Cents", "Modulator_Cents", "Carrier_Note_Prob", "Modulator_Note_Prob" })
            EXPECT_EQ (sound.getDoubleAttribute (half), 0.5) << half;
        EXPECT_EQ (sound.getStringAttribute ("Sound_Name"), name);

        // One self-closing element after the standard declaration.
        const auto text = embeddedText ("_" + name + ".vlms");
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_EQ (text.trimEnd().getLastCharacters (2), "/>");
        EXPECT_EQ (text.indexOf ("<VELMORIN_SOUND"), text.lastIndexOf ("<"));
    }
}

namespace
{
// The kits whose hats on E and F are a closed and an open one.
bool hatsChoke (const juce::String& kitName)
{
    return juce::StringArray { "Clicking_Kit", "Digits_Kit", "Industrial_Kit", "Randomized1_Kit", "Randomized3_Kit",
                               "Technoid_Kit" }.contains (kitName);
}
}

TEST (FactoryContent, KitsWithAClosedAndAnOpenHatChokeThemAndNothingElse)
{
    VelmorinAudioProcessor processor;
    for (int k = 0; k < processor.factoryKits.size(); ++k)
    {
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (k));
        const auto kitName = processor.factoryKits.names[k];
        const auto grouped = hatsChoke (kitName);
        for (int part = 0; part < 12; ++part)
            EXPECT_EQ (testing_helpers::plainValue (processor, chokeGroupParameterId (part)), grouped && (part == 4 || part == 5) ? 1.0f : 0.0f)
                << kitName << " part " << part;

        // The open hat rings at least four times as long as the closed one.
        const auto release = [&] (int part) { return testing_helpers::plainValue (processor, partParameterIdString (PartParam::ampEnvRelease, part)); };
        if (grouped)
        {
            EXPECT_GE (release (5), 4.0f * release (4)) << kitName;
        }
    }
}

TEST (FactoryContent, KitDocumentsHaveTheStoredLayout)
{
    // Per part: the per-part parameters in creation order without the feedback
    // mode, the tuned-mode group last and without values; then the output level.
    juce::StringArray expectedIds;
    for (int part = 0; part < 12; ++part)
    {
        for (int p = 0; p < numPartParameters; ++p)
            if ((PartParam) p != PartParam::oscillatorFeedbackMode && ! inTunedGroup ((PartParam) p))
                expectedIds.add (partParameterIdString ((PartParam) p, part));
        for (auto p : tunedGroup)
            expectedIds.add (partParameterIdString (p, part));
    }
    expectedIds.add ("Output_Amplitude");
    ASSERT_EQ (expectedIds.size(), 541);

    auto& kits = sharedProcessor().factoryKits;
    for (int k = 0; k < kits.size(); ++k)
    {
        const auto& kit = *kits.getPreset (k);
        SCOPED_TRACE (kits.names[k].toStdString());
        EXPECT_EQ (kit.getTagName(), "Velmorin");
        // The parameters (with the hats' choke groups where they have them),
        // then the kit's patterns and its sounds B.
        auto ids = expectedIds;
        if (hatsChoke (kits.names[k]))
            ids.addArray ({ chokeGroupParameterId (4), chokeGroupParameterId (5) });
        ASSERT_EQ (kit.getNumChildElements(), ids.size() + 2);
        EXPECT_EQ (kit.getChildElement (ids.size())->getTagName(), "PATTERNS");
        EXPECT_EQ (kit.getChildElement (ids.size() + 1)->getTagName(), "SOUNDS_B");

        int index = 0;
        for (auto* param : kit.getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = ids[index++];
            EXPECT_EQ (param->getTagName(), "PARAM");
            EXPECT_EQ (param->getStringAttribute ("id"), id);

            const auto tuned = id.endsWith ("Tuned_Mode") || id.contains ("_Note") || id.endsWith ("_Cents");
            EXPECT_EQ (param->hasAttribute ("value"), ! tuned) << id;
            EXPECT_EQ (param->getNumAttributes(), tuned ? 1 : 2) << id;

            if (! tuned)
            {
                // The full decimal expansion of a single-precision value is exact in double.
                const auto text = param->getStringAttribute ("value");
                const auto value = text.getDoubleValue();
                EXPECT_EQ ((double) (float) value, value) << id << " = " << text;
                EXPECT_TRUE (text.containsOnly ("-0123456789.")) << id << " = " << text;
            }
        }

        const auto text = embeddedText ("_" + kits.names[k] + ".vlp");
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    }
}

TEST (FactoryContent, TellingRowsCarryTheirValues)
{
    auto& processor = sharedProcessor();

    const auto* dust = processor.factorySounds.getPreset (processor.factorySounds.names.indexOf ("KICK_Dust"));
    ASSERT_NE (dust, nullptr);
    const std::pair<const char*, double> dustValues[] = {
        { "Carrier_Freq", 0.9252 }, { "Carrier_Freq_Prob", 0.5 }, { "Modulator_Freq", 0.4287 },
        { "Modulator_Freq_Prob", 0.5 }, { "FM_Depth", 0.8631 }, { "FM_Depth_Prob", 0.1035 },
        { "Oscillator_Feedback", 0.5357 }, { "Oscillator_Feedback_Prob", 0.5 }, { "Cutoff", 0.17 },
        { "Cutoff_Prob", 0.5 }, { "Resonance", 0.6909 }, { "Resonance_Prob", 0.5 }, { "Filter_Mode", 0.0 },
        { "Filter_Mod_Depth", 0.56 }, { "Filter_Mod_Depth_Prob", 0.5 }, { "Amp_Env_Attack", 0.1951 },
        { "Amp_Env_Attack_Prob", 0.5 }, { "Amp_Env_Release", 0.8244 }, { "Amp_Env_Release_Prob", 0.5 },
        { "Amp_Env_Attack_Curve", 0.7798 }, { "Amp_Env_Attack_Curve_Prob", 0.5 },
        { "Amp_Env_Release_Curve", 0.694 }, { "Amp_Env_Release_Curve_Prob", 0.5 },
        { "Pitch_Env_Release", 0.8152 }, { "Pitch_Env_Release_Prob", 0.4325 },
        { "Pitch_Env_Release_Curve", 0.212 }, { "Pitch_Env_Release_Curve_Prob", 0.5 },
        { "Pitch_Env_Loop", 0.0 }, { "Pitch_Env_Depth", 0.9503 }, { "Pitch_Env_Depth_Prob", 0.5 },
        { "Level", 0.5756 }, { "Velocity_Tracking", 0.0 }, { "Drive", 0.6252 }, { "use_tuned_mode", 1.0 },
        { "Tuned_Mode", 0.0 }, { "Carrier_Note", 0.2835 }, { "Carrier_Note_Prob", 0.5 },
        { "Carrier_Cents", 0.5 }, { "Modulator_Note", 0.2835 }, { "Modulator_Note_Prob", 0.5 },
        { "Modulator_Cents", 0.5 },
    };
    for (const auto& [name, value] : dustValues)
        EXPECT_NEAR (dust->getDoubleAttribute (name), value, 0.00005) << name;

    const auto* leftfield = processor.factoryKits.getPreset (5);
    ASSERT_NE (leftfield, nullptr);
    EXPECT_EQ (leftfield->getStringAttribute ("Kit_Name"), "Leftfield_Kit");

    const std::pair<const char*, double> partC[] = {
        { "C_Carrier_Freq", 2320 }, { "C_Carrier_Freq_Prob", 0 }, { "C_Modulator_Freq", 197 },
        { "C_Modulator_Freq_Prob", 0 }, { "C_FM_Depth", 74.5 }, { "C_FM_Depth_Prob", -0.793 },
        { "C_Oscillator_Feedback", 28.7 }, { "C_Oscillator_Feedback_Prob", 0 }, { "C_Amp_Env_Attack", 20 },
        { "C_Amp_Env_Attack_Prob", 0 }, { "C_Amp_Env_Release", 1051 }, { "C_Amp_Env_Release_Prob", 0 },
        { "C_Amp_Env_Attack_Curve", 18.636 }, { "C_Amp_Env_Attack_Curve_Prob", 0 },
        { "C_Amp_Env_Release_Curve", 14.966 }, { "C_Amp_Env_Release_Curve_Prob", 0 }, { "C_Cutoff", 55 },
        { "C_Cutoff_Prob", 0 }, { "C_Resonance", 54 }, { "C_Resonance_Prob", 0 }, { "C_Filter_Mode", 0 },
        { "C_Filter_Mod_Depth", 12 }, { "C_Filter_Mod_Depth_Prob", 0 }, { "C_Pitch_Env_Release", 127 },
        { "C_Pitch_Env_Release_Prob", -0.135 }, { "C_Pitch_Env_Release_Curve", 2.303 },
        { "C_Pitch_Env_Release_Curve_Prob", 0 }, { "C_Pitch_Env_Loop", 0 }, { "C_Pitch_Env_Depth", 90.3 },
        { "C_Pitch_Env_Depth_Prob", 0 }, { "C_Trigger_Probability", 100 }, { "C_Velocity_Random_Amount", 0 },
        { "C_Drive", 0.209 }, { "C_Level", -13.26 }, { "C_Velocity_Tracking", 0 }, { "C_Pan", 0 },
        { "C_Solo", 0 }, { "C_Mute", 0 },
    };

    // Part C's entries come first, in this order.
    for (size_t i = 0; i < std::size (partC); ++i)
    {
        const auto* param = leftfield->getChildElement ((int) i);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getStringAttribute ("id"), partC[i].first);
        EXPECT_NEAR (param->getDoubleAttribute ("value"), partC[i].second, 0.0005) << partC[i].first;
    }

    EXPECT_EQ (leftfield->getChildByAttribute ("id", "C_Oscillator_Feedback")->getStringAttribute ("value"),
               "28.700000762939453125");
    EXPECT_EQ (leftfield->getChildByAttribute ("id", "C_FM_Depth")->getStringAttribute ("value"), "74.5");
    EXPECT_NEAR (leftfield->getChildByAttribute ("id", "Output_Amplitude")->getDoubleAttribute ("value"), 3.86, 0.0005);
}

// A kit's part plays exactly the factory sound it names; only level, pan,
// trigger probability and velocity randomisation are the kit's own.
TEST (FactoryContent, KitPartsPlayTheSoundsTheyName)
{
    auto& processor = sharedProcessor();
    VelmorinAudioProcessor soundHolder;

    for (int k = 0; k < processor.factoryKits.size(); ++k)
    {
        const auto& kit = *processor.factoryKits.getPreset (k);
        const auto kitName = processor.factoryKits.names[k];
        VelmorinAudioProcessor kitHolder;
        kitHolder.parameters.replaceState (juce::ValueTree::fromXml (kit));

        for (int part = 0; part < 12; ++part)
        {
            const auto soundName = kit.getStringAttribute (partPrefix (part) + "_Sound_Name");
            const auto* sound = processor.factorySounds.getPreset (processor.factorySounds.names.indexOf (soundName));
            ASSERT_NE (sound, nullptr) << kitName << ": " << soundName;
            applySound (soundHolder, *sound, part);

            for (int p = 0; p < numPartParameters; ++p)
            {
                if (! isSoundParameter ((PartParam) p))
                    continue;
                const auto id = partParameterIdString ((PartParam) p, part);
                EXPECT_FLOAT_EQ (testing_helpers::plainValue (kitHolder, id), testing_helpers::plainValue (soundHolder, id))
                    << kitName << " " << id << " (" << soundName << ")";
            }
        }

        // Randomized kits let every part skip hits and vary the velocity;
        // the others play every hit at full velocity.
        const auto randomized = kitName.startsWith ("Randomized");
        int partsWithRandomRanges = 0;
        for (int part = 0; part < 12; ++part)
        {
            bool anyRange = false;
            for (int p = 0; p < numPartParameters; ++p)
                if (partParameterSuffix ((PartParam) p).endsWith ("_Prob"))
                    anyRange = anyRange || testing_helpers::plainValue (kitHolder, partParameterIdString ((PartParam) p, part)) != 0.0f;
            partsWithRandomRanges += anyRange ? 1 : 0;

            const auto trigger = testing_helpers::plainValue (kitHolder, partParameterIdString (PartParam::triggerProbability, part));
            const auto velocity = testing_helpers::plainValue (kitHolder, partParameterIdString (PartParam::velocityRandomAmount, part));
            EXPECT_EQ (trigger < 100.0f, randomized) << kitName << " part " << part;
            EXPECT_EQ (velocity > 0.0f, randomized) << kitName << " part " << part;
        }

        if (randomized)
        {
            EXPECT_GE (partsWithRandomRanges, 6) << kitName << ": most parts should vary from hit to hit";
        }
    }
}

// Every kit's B is its A with a few values changed in a few parts, loading the
// kit installs it, and a pattern plays hits at their own morph on parts whose
// B differs (a morph step on a part whose B is its A would change nothing).
TEST (FactoryContent, EveryKitMorphsToAFewChangedSoundsAndPlaysThem)
{
    auto& kits = sharedProcessor().factoryKits;
    VelmorinAudioProcessor processor;

    for (int k = 0; k < kits.size(); ++k)
    {
        const auto& kit = *kits.getPreset (k);
        SCOPED_TRACE (kits.names[k].toStdString());
        processor.kits.loadFactoryKit (kit);
        const auto a = SoundsB::fromParameters (processor.parameters, processor.soundNames);
        const auto& b = processor.soundsB.get();
        const auto* stored = kit.getChildByName ("SOUNDS_B");
        ASSERT_NE (stored, nullptr);

        std::set<int> partsWithB;
        for (int part = 0; part < numParts; ++part)
        {
            const auto& soundB = b[(size_t) part];
            const auto* child = stored->getChildByAttribute ("part", partPrefix (part));
            if (child == nullptr)
            {
                EXPECT_TRUE (soundB.holdsSameSound (a[(size_t) part])) << "part " << part << " has a B it does not store";
                continue;
            }

            partsWithB.insert (part);
            EXPECT_EQ (soundB.name, child->getStringAttribute ("name"));
            EXPECT_TRUE (soundB.name.startsWith (a[(size_t) part].name + "_")) << soundB.name;
            int changed = 0;
            for (int p = 0; p < numPartParameters; ++p)
            {
                if (! SoundMorph::isMorphed ((PartParam) p))
                    continue;
                const auto suffix = partParameterSuffix ((PartParam) p);
                ASSERT_TRUE (child->hasAttribute (suffix)) << suffix;
                const auto storedValue = child->getDoubleAttribute (suffix);
                EXPECT_NEAR (soundB.values[(size_t) p], storedValue, 1.0e-4 * juce::jmax (1.0, std::abs (storedValue))) << suffix;
                changed += soundB.values[(size_t) p] != a[(size_t) part].values[(size_t) p] ? 1 : 0;
            }
            EXPECT_GE (changed, 1) << "part " << part;
            EXPECT_LE (changed, 4) << "part " << part << ": B should be its A with a few values changed";
        }
        EXPECT_GE (partsWithB.size(), 4u);
        EXPECT_LE (partsWithB.size(), 8u);

        int morphSteps = 0;
        for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        {
            const auto steps = processor.patterns.get (pattern);
            for (int part = 0; part < numParts; ++part)
                for (int s = 0; s < steps.rowLengthOf (part); ++s)
                    if (const auto step = steps.step (part, s); step.trigger && step.values.morph != StepValues::noMorph)
                    {
                        ++morphSteps;
                        EXPECT_EQ (partsWithB.count (part), 1u) << "pattern " << pattern << " part " << part << " step " << s;
                    }
        }
        EXPECT_GE (morphSteps, 2) << "no pattern plays the kit's B";
    }
}

TEST (FactoryContent, NoTwoSoundsAreTheSame)
{
    auto& sounds = sharedProcessor().factorySounds;
    std::map<juce::String, juce::String> seen;

    for (int i = 0; i < sounds.size(); ++i)
    {
        auto copy = *sounds.getPreset (i);
        copy.removeAttribute ("Sound_Name");
        const auto values = copy.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const auto [it, inserted] = seen.emplace (values, sounds.names[i]);
        EXPECT_TRUE (inserted) << sounds.names[i] << " sounds exactly like " << it->second;
    }
}

// Every factory sound, one hit at velocity 1 at 48 kHz, checked for what its
// category promises (the thresholds and their reasons are in
// tools/factory-content/README.md) and for what every sound must do.
TEST (FactoryContent, EverySoundSoundsLikeItsCategory)
{
    auto& sounds = sharedProcessor().factorySounds;
    VelmorinAudioProcessor processor;

    for (int i = 0; i < sounds.size(); ++i)
    {
        const auto name = sounds.names[i];
        const auto category = name.upToFirstOccurrenceOf ("_", false, false);
        SCOPED_TRACE (name.toStdString());

        const auto settings = applySound (processor, *sounds.getPreset (i));
        const auto hit = measureHit (renderHit (settings, 1));
        const auto levelGain = juce::Decibels::decibelsToGain (testing_helpers::plainValue (processor, "C_Level"));

        ASSERT_TRUE (hit.finite);
        EXPECT_GT (hit.peak, juce::Decibels::decibelsToGain (-30.0f)) << "inaudible";
        // The soft clipper stays gentle up to full scale; beyond it, it clips hard.
        EXPECT_LE (hit.peak * levelGain, 1.0f) << "drives the output stage into hard clipping";
        EXPECT_LT (hit.decaySeconds, 2.6) << "still sounding after 2.6 s";
        EXPECT_EQ (checkCategoryTraits (category, hit), "") << "missing category traits";
    }
}

// At A and at B: the Morph knob must not take a kit into clipping or silence.
TEST (FactoryContent, EveryKitIsBalanced)
{
    auto& kits = sharedProcessor().factoryKits;

    for (int k = 0; k < kits.size(); ++k)
    for (const auto morph : { 0.0f, 100.0f })
    {
        SCOPED_TRACE (kits.names[k].toStdString() + " at morph " + std::to_string ((int) morph));
        const auto kit = measureKit (*kits.getPreset (k), 1, morph);

        EXPECT_TRUE (kit.finite);
        const auto mixDb = juce::Decibels::gainToDecibels (kit.mixPeak);
        EXPECT_GE (mixDb, -12.0f) << "all parts together are too quiet";
        EXPECT_LE (mixDb, -0.3f) << "all parts together reach full scale";

        for (int part = 0; part < 12; ++part)
            EXPECT_GT (juce::Decibels::gainToDecibels (kit.partPeaks[(size_t) part]), -30.0f)
                << "part " << partNoteName (part) << " is inaudible";
    }
}
