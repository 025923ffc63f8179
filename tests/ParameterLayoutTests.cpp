#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
juce::String idOf (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
}

struct ParameterLayoutTest : ::testing::Test
{
    VelmorinAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    juce::String textAt (const juce::String& id, float plainValue, int maximumLength = 1024)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (plainValue), maximumLength);
    }
};
}

TEST_F (ParameterLayoutTest, HasAllParametersInCreationOrder)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 578);
    EXPECT_EQ (idOf (params[0]), "C_Carrier_Freq");
    EXPECT_EQ (idOf (params[1]), "C_Carrier_Freq_Prob");
    EXPECT_EQ (idOf (params[2]), "C_Tuned_Mode");
    EXPECT_EQ (idOf (params[15]), "C_oscillator_feedback_mode");
    EXPECT_EQ (idOf (params[45]), "C_Mute");
    EXPECT_EQ (idOf (params[46]), "C_Sharp_Carrier_Freq");
    EXPECT_EQ (idOf (params[551]), "B_Mute");
    EXPECT_EQ (idOf (params[552]), "Output_Amplitude");
    EXPECT_EQ (idOf (params[553]), "polyphony");
    constexpr int firstSequencerParameters = numSequencerParameters - ParameterIds::numSongParameters;
    for (int i = 0; i < firstSequencerParameters; ++i)
        EXPECT_EQ (idOf (params[554 + i]), ParameterIds::sequencer[i]);
    EXPECT_EQ (idOf (params[561]), "Morph");
    for (int i = firstSequencerParameters; i < numSequencerParameters; ++i)
        EXPECT_EQ (idOf (params[555 + i]), ParameterIds::sequencer[i]);

    // The choke groups come last, part by part, choices NONE and 1 to 4.
    const auto firstChoke = numParameters - numChokeGroupParameters;
    EXPECT_EQ (idOf (params[firstChoke - 1]), ParameterIds::autoFill);
    for (int part = 0; part < 12; ++part)
    {
        auto* choke = dynamic_cast<juce::AudioParameterChoice*> (params[firstChoke + part]);
        ASSERT_NE (choke, nullptr);
        EXPECT_EQ (choke->getParameterID(), chokeGroupParameterId (part));
        EXPECT_EQ (choke->getName (100), partNoteName (part) + " Choke");
        EXPECT_EQ (choke->choices, (juce::StringArray { "NONE", "1", "2", "3", "4" }));
        EXPECT_EQ (choke->getIndex(), 0);
    }
    EXPECT_EQ (idOf (params[firstChoke + 1]), "C_Sharp_Choke");

    // The enum used by the engine addresses the same parameters as the table.
    for (int part = 0; part < 12; ++part)
        for (int i = 0; i < numPartParameters; ++i)
            EXPECT_EQ (idOf (params[part * numPartParameters + i]), partParameterIdString ((PartParam) i, part));
}

TEST_F (ParameterLayoutTest, NamesLabelsAndVersionHints)
{
    EXPECT_EQ (parameter ("C_Sharp_Carrier_Freq").getName (100), "C# Carrier Frequency");
    EXPECT_EQ (parameter ("C_Sharp_Carrier_Freq_Prob").getName (100), "C# Carrier Frequency Probability");
    EXPECT_EQ (parameter ("A_Sharp_Velocity_Random_Amount").getName (100), "A# Random Velocity");
    EXPECT_EQ (parameter ("Output_Amplitude").getName (100), "Output Amplitude");
    EXPECT_EQ (parameter ("C_Cutoff").getLabel(), "Hz");
    EXPECT_EQ (parameter ("C_Carrier_Cents").getLabel(), "cents");
    EXPECT_EQ (parameter ("C_Level").getLabel(), "dB");
    EXPECT_EQ (parameter ("C_Cutoff_Prob").getLabel(), "");

    EXPECT_EQ (parameter ("C_Cutoff").getVersionHint(), 1);
    EXPECT_EQ (parameter ("G_oscillator_feedback_mode").getVersionHint(), 2);
    EXPECT_EQ (parameter ("polyphony").getVersionHint(), 2);
    EXPECT_EQ (parameter ("Output_Amplitude").getVersionHint(), 1);
}

TEST_F (ParameterLayoutTest, RangesAndDefaults)
{
    struct Case { const char* id; float start, end, interval, skew, defaultValue; };
    const Case cases[] = {
        { "C_Carrier_Freq",          20.0f, 3000.0f,  0.1f,    0.3f,  220.0f },
        { "D_Amp_Env_Release",       1.0f,  2000.0f,  0.1f,    0.3f,  200.0f },
        { "E_Pitch_Env_Release",     1.0f,  250.0f,   0.1f,    0.3f,  200.0f },
        { "F_Cutoff",                40.0f, 18000.0f, 0.1f,    0.25f, 11000.0f },
        { "G_Resonance",             0.0f,  100.0f,   0.1f,    0.6f,  0.0f },
        { "A_Drive",                 0.0f,  1.0f,     0.0001f, 0.3f,  0.0f },
        { "B_Level",                 -70.0f, 12.0f,   0.01f,   1.5f,  -6.0f },
        { "B_Trigger_Probability",   0.0f,  100.0f,   0.1f,    1.0f,  100.0f },
        { "C_Filter_Mode",           0.0f,  3.0f,     1.0f,    1.0f,  0.0f },
        { "Output_Amplitude",        -70.0f, 12.0f,   0.01f,   1.5f,  0.0f },
    };

    for (const auto& c : cases)
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (&parameter (c.id));
        ASSERT_NE (p, nullptr) << c.id;
        EXPECT_FLOAT_EQ (p->range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (p->range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (p->range.interval, c.interval) << c.id;
        EXPECT_FLOAT_EQ (p->range.skew, c.skew) << c.id;
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue()), c.defaultValue) << c.id;
    }

    // Every random range defaults to 0 and reaches both ends.
    for (auto* p : processor.getParameters())
    {
        const auto id = idOf (p);
        if (! id.endsWith ("_Prob"))
            continue;
        auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
        ASSERT_NE (f, nullptr) << id;
        EXPECT_FLOAT_EQ (f->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (f)->getDefaultValue()), 0.0f) << id;
        f->setValueNotifyingHost (0.0f);
        EXPECT_FLOAT_EQ (f->get(), -1.0f) << id;
        f->setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (f->get(), 1.0f) << id;
    }
}

TEST_F (ParameterLayoutTest, ChoiceParameters)
{
    auto* polyphony = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("polyphony"));
    ASSERT_NE (polyphony, nullptr);
    EXPECT_EQ (polyphony->choices, juce::StringArray ({ "MONO", "NORMAL", "HIGH" }));
    EXPECT_EQ (polyphony->getIndex(), 1);
    EXPECT_FALSE (polyphony->isAutomatable());
    EXPECT_TRUE (processor.parameters.state.isValid());

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("A_oscillator_feedback_mode"));
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getCurrentValueAsText(), "MODE 1");
    EXPECT_TRUE (mode->isAutomatable());
}

TEST_F (ParameterLayoutTest, TextFunctions)
{
    EXPECT_EQ (textAt ("C_Sharp_Carrier_Note", 36.0f), "C2");
    EXPECT_EQ (textAt ("C_Sharp_Carrier_Note", 0.0f), "C-1");
    EXPECT_EQ (textAt ("C_Sharp_Carrier_Note", 60.0f), "C4");
    EXPECT_EQ (textAt ("C_Sharp_Carrier_Note", 61.0f), "C#4");
    EXPECT_EQ (textAt ("C_Sharp_Carrier_Note", 127.0f), "G9");
    EXPECT_EQ (textAt ("C_Sharp_Modulator_Note", 69.0f), "A4");
    EXPECT_EQ (textAt ("C_Sharp_Carrier_Note", 36.0f, 2), "C");

    EXPECT_EQ (textAt ("C_Filter_Mode", 0.0f), "LPF");
    EXPECT_EQ (textAt ("C_Filter_Mode", 1.0f), "HPF");
    EXPECT_EQ (textAt ("C_Filter_Mode", 2.0f), "BPF");
    EXPECT_EQ (textAt ("C_Filter_Mode", 3.0f), "NOTCH");

    EXPECT_EQ (textAt ("C_Filter_Mod_Depth", -40.0f), "40");
    EXPECT_EQ (textAt ("C_Filter_Mod_Depth", 40.0f), "40");
    EXPECT_EQ (textAt ("C_Filter_Mod_Depth", 25.0f), "25");
    EXPECT_EQ (parameter ("C_Filter_Mod_Depth").getLabel(), "%");
}

TEST (PartPrefix, NamesEveryPartAndFallsBackToC)
{
    EXPECT_EQ (partPrefix (0), "C");
    EXPECT_EQ (partPrefix (1), "C_Sharp");
    EXPECT_EQ (partPrefix (11), "B");
    EXPECT_EQ (partPrefix (12), "C");
    EXPECT_EQ (partPrefix (-1), "C");
    EXPECT_EQ (partParameterId ("Cutoff", 3, 1).getParamID(), "D_Sharp_Cutoff");
    EXPECT_EQ (partParameterId ("Cutoff", 3, 1).getVersionHint(), 1);
}
