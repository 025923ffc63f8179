/*
 * Checks how a MIDI program change picks a kit from the MIDI folder. The tests write kit files,
 * then create the processor, which reads the folder at that moment, so the files must come first.
 * A block with program changes leaves a pending number and a flag in the processor;
 * loadPendingProgram, or the processor's timer on the message thread, then loads the kit. The
 * result shows in kitName, the parameters and the sound names.
 */
#include "MessageLoop.h"
#include "StateTestHelpers.h"

using namespace testing_helpers;

namespace
{
struct ProgramChangeTest : PresetFolderTest
{
    std::unique_ptr<VelmorinAudioProcessor> processor;

    // The MIDI folder is read when the processor is created.
    void create (std::initializer_list<const char*> midiKits)
    {
        // The cutoff tells which file was loaded. It rises before each write, so for kit10, kit2
        // the files hold 200 and 300.
        float cutoff = 100.0f;
        for (auto* name : midiKits)
            writeKitFile (PresetFolder::midiFolder().getChildFile (juce::String (name) + ".vlp"), juce::String ("inner_") + name, cutoff += 100.0f);

        processor = std::make_unique<VelmorinAudioProcessor>();
        processor->prepareToPlay (48000.0, 128);
    }

    void sendPrograms (std::initializer_list<int> programs)
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 128);
        juce::MidiBuffer midi;
        int time = 0;
        for (auto program : programs)
        {
            // Each change gets its own sample and its own channel, starting with channel 1 at
            // sample 0, so a list must stay within the 16 MIDI channels.
            midi.addEvent (juce::MidiMessage::programChange (1 + time, program), time);
            ++time;
        }
        processor->processBlock (buffer, midi);
    }
};
}

TEST_F (ProgramChangeTest, ProgramNumberSelectsTheKitInNaturalOrder)
{
    create ({ "kit10", "kit2" });
    // Natural order compares the digits as numbers; plain text order would put kit10 first.
    EXPECT_EQ (processor->midiKitFiles, juce::StringArray ({ "kit2.vlp", "kit10.vlp" }));

    struct Case { int program; const char* kit; float cutoff; };
    for (const auto& c : { Case { 0, "kit2", 300.0f }, Case { 1, "kit10", 200.0f } })
    {
        sendPrograms ({ c.program });
        processor->loadPendingProgram();
        EXPECT_EQ (processor->kitName, c.kit);
        EXPECT_EQ (processor->parameters.state.getProperty ("Kit_Name").toString(), c.kit);
        EXPECT_EQ (processor->soundNames[5], juce::String ("inner_") + c.kit + "_sound_5");
        EXPECT_FLOAT_EQ (plainValue (*processor, "C_Cutoff"), c.cutoff);
    }

    // Beyond the folder: nothing is loaded, and the request is cleared.
    for (const auto program : { 2, 3, 127 })
    {
        sendPrograms ({ program });
        processor->loadPendingProgram();
        EXPECT_EQ (processor->kitName, "kit10");
        EXPECT_FALSE (processor->pendingProgramLoad.load());
    }
}

TEST_F (ProgramChangeTest, LastProgramChangeOfTheBlockWins)
{
    create ({ "a", "b", "c" });
    sendPrograms ({ 2, 0, 1 });
    processor->loadPendingProgram();
    EXPECT_EQ (processor->kitName, "b");
}

TEST_F (ProgramChangeTest, TheAudioThreadOnlyHandsTheLoadOver)
{
    create ({ "a" });
    sendPrograms ({ 0 });

    // Nothing has been read or replaced yet: that happens on the message thread.
    const auto startupKit = processor->kitName;
    EXPECT_EQ (startupKit, "Leftfield_Kit");
    EXPECT_TRUE (processor->pendingProgramLoad.load());
    EXPECT_EQ (processor->pendingProgram.load(), 0);

    // The processor's own timer performs the load when no one else does.
    runMessageLoopUntil (300, [&] { return processor->kitName != startupKit; });
    EXPECT_EQ (processor->kitName, "a");
    EXPECT_FALSE (processor->pendingProgramLoad.load());
}

TEST_F (ProgramChangeTest, KitsAddedLaterAreNotSelectable)
{
    create ({ "a" });
    writeKitFile (PresetFolder::midiFolder().getChildFile ("b.vlp"), "b", 1.0f);
    const auto startupKit = processor->kitName;
    // Program 1 would be b if the folder were read again. The list made at creation holds a alone,
    // so the number is out of range.
    sendPrograms ({ 1 });
    processor->loadPendingProgram();
    EXPECT_EQ (processor->kitName, startupKit);
}
