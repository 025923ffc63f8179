// processBlock in steady state under clang's RealtimeSanitizer: any allocation,
// lock or blocking call inside it aborts the test. The synthesiser's own
// uncontended lock is part of the design and is the one suppression
// (rtsan.supp).

#include "PluginProcessor.h"
#include "state/PresetFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wfunction-effects"
void processInRealtime (VelmorinAudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                        juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    processor.processBlock (buffer, midi);
}
#pragma clang diagnostic pop

void runSteadyState (VelmorinAudioProcessor& processor)
{
    processor.prepareToPlay (48000.0, 256);
    for (int c = 0; c < 16; ++c)
    {
        processor.ccMapper.lastCC = 20 + c;
        processor.ccMapper.assignLastCC (partParameterIdString (PartParam::cutoff, c % 12));
    }

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    juce::Random random (8);
    const auto& params = processor.getParameters();
    auto* polyphony = processor.parameters.getParameter ("polyphony");

    for (int block = 0; block < 4000; ++block)
    {
        // Built outside the real-time section, as a host fills its buffers.
        juce::MidiBuffer midi;
        const auto size = 1 + random.nextInt (256);
        for (int e = 0; e < 3; ++e)
        {
            const auto time = random.nextInt (size);
            midi.addEvent (juce::MidiMessage::noteOn (1, random.nextInt (128), 1.0f), time);
            midi.addEvent (juce::MidiMessage::noteOff (1, random.nextInt (128)), time);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + random.nextInt (20), random.nextInt (128)), time);
        }
        if (block % 100 == 0)
            midi.addEvent (juce::MidiMessage::programChange (1, random.nextInt (3)), 0);

        params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());
        for (int hit = block % 5; hit < 3; ++hit) // pads pressed in the window
            processor.playPart (random.nextInt (12));
        if (block % 300 == 0) // MONO, NORMAL and HIGH in turn
            polyphony->setValueNotifyingHost ((float) (block / 300 % 3) / 2.0f);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
        processInRealtime (processor, view, midi);

        processor.loadPendingProgram(); // the message thread's part
    }
}

struct RealtimeSanitizerTest : ::testing::Test
{
    void SetUp() override
    {
        PresetFolder::createFolders();
        for (int i = 0; i < 3; ++i)
            PresetFolder::midiFolder().getChildFile ("kit" + juce::String (i) + ".vlp")
                .replaceWithText ("<Velmorin><PARAM id=\"C_Cutoff\" value=\"" + juce::String (500 * (i + 1)) + "\"/></Velmorin>");
    }
};
}

TEST_F (RealtimeSanitizerTest, ProcessBlockWithoutAnEditor)
{
    VelmorinAudioProcessor processor;
    runSteadyState (processor);
    EXPECT_TRUE (processor.kitName.startsWith ("kit"));
}

TEST_F (RealtimeSanitizerTest, ProcessBlockWithAnEditorOpen)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display for the editor";

    VelmorinAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    runSteadyState (processor);
    processor.editorBeingDeleted (editor.get());
}
