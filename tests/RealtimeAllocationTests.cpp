#include "AllocationCounter.h"
#include "TestHelpers.h"
#include "state/PresetFolder.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;

// Blocks of varying size with notes on every part, note-offs, repeated notes
// that force voice stealing, controllers, pitch bend and all-notes-off.
std::vector<std::pair<int, juce::MidiBuffer>> makeBlocks (int count)
{
    juce::Random random (77);
    std::vector<std::pair<int, juce::MidiBuffer>> blocks;

    for (int b = 0; b < count; ++b)
    {
        const auto size = 1 + random.nextInt (maxBlock);
        juce::MidiBuffer midi;
        const auto events = random.nextInt (6);
        for (int e = 0; e < events; ++e)
        {
            const auto note = random.nextInt (128);
            const auto time = random.nextInt (size);
            switch (random.nextInt (6))
            {
                case 0: midi.addEvent (juce::MidiMessage::noteOff (1 + random.nextInt (16), note), time); break;
                case 1: midi.addEvent (juce::MidiMessage::controllerEvent (1, random.nextInt (120), random.nextInt (128)), time); break;
                case 2: midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), time); break;
                default: midi.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), note, (juce::uint8) (1 + random.nextInt (127))), time); break;
            }
        }
        if (b % 97 == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        if (b % 50 == 0)
            midi.addEvent (juce::MidiMessage::programChange (1, random.nextInt (4)), 0);
        blocks.emplace_back (size, std::move (midi));
    }
    return blocks;
}
}

TEST (RealtimeSafety, ProcessBlockDoesNotAllocate)
{
    // Kits for program changes, which the audio thread only hands over.
    PresetFolder::createFolders();
    for (int i = 0; i < 3; ++i)
        PresetFolder::midiFolder().getChildFile ("kit" + juce::String (i) + ".vlp")
            .replaceWithText ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"" + juce::String (500 * (i + 1)) + "\"/></Velmorin>");

    VelmorinAudioProcessor processor;
    processor.multiOutState = true;
    processor.setRateAndBufferSizeDetails (rate, maxBlock);
    processor.prepareToPlay (rate, maxBlock);

    // Random ranges, feedback and resonance on, so that every branch of the voice runs.
    for (int part = 0; part < 12; ++part)
    {
        setPartValue (processor, PartParam::cutoffProb, part, 0.5f);
        setPartValue (processor, PartParam::fmDepth, part, 30.0f);
        setPartValue (processor, PartParam::oscillatorFeedback, part, 40.0f);
        setPartValue (processor, PartParam::resonance, part, 80.0f);
        setPartValue (processor, PartParam::pitchEnvLoop, part, 1.0f);
        setPartValue (processor, PartParam::tunedMode, part, part % 2 == 0 ? 1.0f : 0.0f);
        setPlainValue (processor, chokeGroupParameterId (part), (float) (part % 3)); // chokes on every few hits
    }

    // Controllers move mapped parameters from inside processBlock.
    for (int c = 0; c < 40; ++c)
    {
        processor.ccMapper.lastCC = c;
        processor.ccMapper.assignLastCC (partParameterIdString ((PartParam) (c % numPartParameters), c % 12));
    }

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), maxBlock);
    auto blocks = makeBlocks (3000);
    const auto& params = processor.getParameters();
    juce::Random random (5);
    std::size_t allocations = 0;

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& [size, midi] = blocks[b];

        // Parameters move between blocks, as a host or the editor would move
        // them; now and then the polyphony choice too.
        params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());
        if (b % 200 == 0)
            setPlainValue (processor, "polyphony", (float) (b / 200 % 3));

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
        {
            ScopedAllocationCounter counter;
            processor.processBlock (view, midi);
            allocations += ScopedAllocationCounter::count();
        }

        // The message thread loads handed-over kits between blocks, as its timer would.
        processor.loadPendingProgram();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (processor.kitName.startsWith ("kit"));
}
