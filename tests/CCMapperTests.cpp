/*
 * Checks how MIDI controllers are learned, stored and applied to parameters. Controllers go into
 * the mapper as one MIDI block, which updates the last controller seen and moves the parameters
 * mapped to it; assignLastCC then ties a parameter to that last controller. The tests read back
 * normalised parameter values, the assignments or the XML form of the map. The final test sends
 * its controller through processBlock instead of calling the mapper directly.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>


using namespace testing_helpers;

namespace
{
struct CCMapperTest : ::testing::Test
{
    VelmorinAudioProcessor processor;
    // Refers to the processor's own mapper, so assignments made here act on the parameters that
    // the tests read.
    velmorin::CCMapper& map = processor.ccMapper;

    void send (std::initializer_list<std::pair<int, int>> controllers)
    {
        juce::MidiBuffer midi;
        int time = 0;
        for (auto [controller, value] : controllers)
        {
            // Each event gets its own sample position and the channels cycle through 1 to 16, so
            // these tests also rely on the mapping ignoring the channel.
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + time % 16, controller, value), time);
            ++time;
        }
        map.processMidi (midi);
    }

    float normalised (const char* id) { return processor.parameters.getParameter (id)->getValue(); }

    // value / 127 as the parameter stores it, snapped to its interval.
    float controllerValue (const char* id, int value)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertTo0to1 (p->convertFrom0to1 ((float) value * (1.0f / 127.0f)));
    }

    // A controller has to arrive before it can be assigned. The value sent is 0, so parameters
    // already mapped to this controller are moved to their minimum as a side effect.
    void learn (const char* id, int controller)
    {
        send ({ { controller, 0 } });
        map.assignLastCC (id);
    }
};
}

TEST_F (CCMapperTest, OnlyTheLastValueOfAControllerInABlockIsApplied)
{
    learn ("C_Cutoff_Prob", 7);
    send ({ { 7, 10 }, { 7, 100 } });
    EXPECT_FLOAT_EQ (normalised ("C_Cutoff_Prob"), controllerValue ("C_Cutoff_Prob", 100));
    // 100 / 127 is about 0.7874. The tolerance leaves room for snapping to the parameter's
    // interval.
    EXPECT_NEAR (normalised ("C_Cutoff_Prob"), 100.0f / 127.0f, 5e-4f);

    send ({ { 7, 0 } });
    EXPECT_FLOAT_EQ (normalised ("C_Cutoff_Prob"), 0.0f);
    send ({ { 7, 127 } });
    EXPECT_FLOAT_EQ (normalised ("C_Cutoff_Prob"), 1.0f);
}

TEST_F (CCMapperTest, AllNotesOffIsNeverLearnedOrApplied)
{
    send ({ { 20, 5 } });
    // Controller 123 is All Notes Off, a channel mode message rather than a knob, so 20 must
    // remain the last controller.
    send ({ { 123, 0 } });
    EXPECT_EQ (map.lastCC.load(), 20);

    // Even a (hand-edited) assignment to 123 does not move.
    juce::XmlElement xml ("Velmorin_MIDI_MAP");
    xml.createNewChildElement ("C_Pan")->setAttribute ("cc", 123);
    ASSERT_TRUE (map.loadFromXml (xml));
    const auto before = normalised ("C_Pan");
    send ({ { 123, 127 } });
    EXPECT_EQ (normalised ("C_Pan"), before);
}

TEST_F (CCMapperTest, EmptyMapStillFollowsTheLastController)
{
    // -1 stands for no controller seen yet.
    EXPECT_EQ (map.lastCC.load(), -1);
    send ({ { 33, 1 }, { 34, 1 } });
    EXPECT_EQ (map.lastCC.load(), 34);
}

TEST_F (CCMapperTest, ReassigningReplacesTheController)
{
    learn ("D_Level", 20);
    learn ("D_Level", 21);
    EXPECT_EQ (map.getAssignedController ("D_Level"), 21);

    const auto before = normalised ("D_Level");
    // The old controller must have let go of the parameter before the new one is tried.
    send ({ { 20, 127 } });
    EXPECT_EQ (normalised ("D_Level"), before);
    send ({ { 21, 127 } });
    EXPECT_EQ (normalised ("D_Level"), 1.0f);
}

TEST_F (CCMapperTest, OneControllerDrivesSeveralParameters)
{
    learn ("A_Pan", 20);
    // No controller is sent in between, so both parameters share number 20.
    map.assignLastCC ("B_Pan");
    send ({ { 20, 0 } });
    EXPECT_EQ (normalised ("A_Pan"), 0.0f);
    EXPECT_EQ (normalised ("B_Pan"), 0.0f);
}

TEST_F (CCMapperTest, AssigningBeforeAnyControllerMatchesNothing)
{
    const auto before = normalised ("E_Drive");
    map.assignLastCC ("E_Drive");
    EXPECT_EQ (map.getAssignedController ("E_Drive"), -1);
    // The stored -1 must not be mistaken for controller 0.
    send ({ { 0, 127 } });
    EXPECT_EQ (normalised ("E_Drive"), before);
}

TEST_F (CCMapperTest, RemovingAndClearing)
{
    learn ("F_Level", 30);
    map.assignLastCC ("G_Level");
    map.removeAssignment ("F_Level");
    // Removing an ID without an assignment must leave the others, here G_Level, in place.
    map.removeAssignment ("not_mapped");

    send ({ { 30, 127 } });
    // Learning sent its 0 before the assignment existed, so F_Level still has its starting value,
    // which has to be below 1 for this check to mean anything.
    EXPECT_LT (normalised ("F_Level"), 1.0f);
    EXPECT_EQ (normalised ("G_Level"), 1.0f);

    map.clearAll();
    EXPECT_EQ (map.createXml()->getNumChildElements(), 0);
    send ({ { 30, 0 } });
    EXPECT_EQ (normalised ("G_Level"), 1.0f);
}

TEST_F (CCMapperTest, XmlRoundTripAndForeignRoots)
{
    learn ("C_Cutoff", 74);
    learn ("B_Mute", 1);
    // Learning C_Cutoff again changes its number in place: the XML below still lists it first, now
    // with 75.
    learn ("C_Cutoff", 75);
    const auto saved = map.createXml();
    EXPECT_EQ (saved->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Velmorin_MIDI_MAP><C_Cutoff cc=\"75\"/><B_Mute cc=\"1\"/></Velmorin_MIDI_MAP>");

    map.clearAll();
    EXPECT_TRUE (map.loadFromXml (*saved));
    EXPECT_TRUE (map.createXml()->isEquivalentTo (saved.get(), false));

    juce::XmlElement foreign ("SOMETHING_ELSE");
    // A foreign root is refused before the current map is touched, so C_Cutoff keeps 75.
    EXPECT_FALSE (map.loadFromXml (foreign));
    EXPECT_EQ (map.getAssignedController ("C_Cutoff"), 75);

    // Unknown parameter IDs and missing "cc" are harmless.
    juce::XmlElement odd ("Velmorin_MIDI_MAP");
    odd.createNewChildElement ("No_Such_Parameter")->setAttribute ("cc", 5);
    odd.createNewChildElement ("C_Level");
    EXPECT_TRUE (map.loadFromXml (odd));
    // Controller 5 has only the unknown ID to drive. An entry without "cc" counts as controller 0,
    // which is why 127 on that number takes C_Level to the top.
    send ({ { 5, 64 }, { 0, 127 } });
    EXPECT_EQ (normalised ("C_Level"), 1.0f);
}

TEST_F (CCMapperTest, ControllersReachParametersThroughProcessBlock)
{
    learn ("C_Pan", 10);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 10, 0), 17);
    processor.processBlock (buffer, midi);
    // Controller value 0 maps to the low end of the parameter's range, which is -100 for pan.
    EXPECT_EQ (plainValue (processor, "C_Pan"), -100.0f);
}
