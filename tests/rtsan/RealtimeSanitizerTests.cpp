// processBlock in steady state, and the standalone app's JACK cycle around it,
// under clang's RealtimeSanitizer: any allocation, lock or blocking call
// inside them aborts the test. The synthesiser's own
// uncontended lock is part of the design and is the one suppression
// (rtsan.supp).

#include "DummyJackServer.h"
#include "FakeAudioDevice.h"
#include "PluginProcessor.h"
#include "standalone/JackAudioDevice.h"
#include "standalone/StandalonePlayer.h"
#include "state/PresetFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A host's transport, as a test moves it block by block.
struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

void setPlain (VelmorinAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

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
        // Notes choke their groups while the groups change.
        processor.parameters.getParameter (chokeGroupParameterId (random.nextInt (12)))->setValueNotifyingHost (random.nextFloat());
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

TEST_F (RealtimeSanitizerTest, ProcessBlockWithTheSequencerPlayingEveryPart)
{
    // Every part on every step at 1/32, each step a roll of eight with every
    // value a step holds and rows of their own length, while a host plays,
    // loops back every two bars and changes the block size, the Fill switch
    // turns and steps are edited between blocks.
    HostPlayHead host;

    VelmorinAudioProcessor processor;
    const auto set = [&processor] (const char* id, float plain) { setPlain (processor, id, plain); };
    set (ParameterIds::sequencerOn, 1.0f);
    set (ParameterIds::pattern, 0.0f);
    set (ParameterIds::stepRate, 4.0f);
    set (ParameterIds::fillRate, 4.0f);
    set ("polyphony", 2.0f);
    juce::Random random (9);
    const auto anyStep = [&random]
    {
        Step step;
        step.trigger = step.fill = true;
        step.accent = random.nextBool();
        const auto type = (StepCondition::Type) random.nextInt (8);
        const auto b = 2 + random.nextInt (7);
        step.values = { (std::uint8_t) (1 + random.nextInt (100)),
                        type == StepCondition::Type::ratio ? *StepCondition::ratio (1 + random.nextInt (b), b) : StepCondition { type, 1, 1 },
                        (std::uint8_t) (1 + random.nextInt (127)), (std::int8_t) (random.nextInt (25) - 12),
                        (std::int8_t) (random.nextInt (102) - 1) };
        return step;
    };
    for (int part = 0; part < 12; ++part)
    {
        processor.patterns.setRowLength (0, part, 21 + part);
        for (int step = 0; step < 32; ++step)
            processor.patterns.setStep (0, part, step, anyStep());
    }

    processor.setPlayHead (&host);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    double ppq = -1.0; // a count-in first
    int hitsHeard = 0;
    for (int block = 0; block < 4000; ++block)
    {
        const auto size = 1 + random.nextInt (256);
        host.info.setIsPlaying (true);
        host.info.setBpm (150.0);
        host.info.setPpqPosition (ppq);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
        processInRealtime (processor, view, midi);
        hitsHeard += view.getMagnitude (0, 0, size) > 0.0f ? 1 : 0;
        ppq += size * 150.0 / (60.0 * 48000.0);
        if (ppq >= 8.0)
            ppq = 0.0;
        processor.patterns.setStep (0, random.nextInt (12), random.nextInt (32), anyStep());
        if (block % 100 == 0)
            set (ParameterIds::fillSwitch, (float) ((block / 100) % 2));
        // The knob moves while B changes, as the window's MORPH menu changes it.
        set (ParameterIds::morph, 50.0f + 50.0f * std::sin ((float) block * 0.01f));
        if (block % 400 == 0)
            processor.soundsBActions.loadKitAsB (*processor.factoryKits.getPreset ((block / 400) % processor.factoryKits.size()));
        if (block % 400 == 200)
            processor.soundsBActions.swap();
    }
    processor.setPlayHead (nullptr);
    EXPECT_GT (hitsHeard, 1000);
}

TEST_F (RealtimeSanitizerTest, ProcessBlockWhileAChainPlaysAndNotesPickPatterns)
{
    // A chain of 64 entries over busy patterns, turned on and off, its
    // entries and the Switch and Auto Fill changed between blocks, while
    // notes on channel 16 pick patterns beside notes that play parts.
    HostPlayHead host;

    VelmorinAudioProcessor processor;
    const auto set = [&processor] (const char* id, float plain) { setPlain (processor, id, plain); };
    set (ParameterIds::sequencerOn, 1.0f);
    set (ParameterIds::patternSelect, 16.0f);
    set (ParameterIds::stepRate, 4.0f);
    juce::Random random (21);
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        processor.patterns.setLength (pattern, 1 + random.nextInt (32));
        for (int step = 0; step < 32; ++step)
            processor.patterns.setStep (pattern, random.nextInt (12), step, PatternBank::Flag::trigger, true);
    }
    const auto newChain = [&random, &processor]
    {
        PatternChain::Entries chain;
        while (chain.add ({ random.nextInt (PatternBank::numPatterns), 1 + random.nextInt (4) }))
            ;
        processor.patterns.chain.set (chain);
    };
    newChain();

    processor.setPlayHead (&host);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    double ppq = 0.0;
    int hitsHeard = 0;
    for (int block = 0; block < 4000; ++block)
    {
        const auto size = 1 + random.nextInt (256);
        host.info.setIsPlaying (true);
        host.info.setBpm (150.0);
        host.info.setPpqPosition (ppq);
        juce::MidiBuffer midi;
        if (block % 5 == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (16, random.nextInt (128), (juce::uint8) 100), random.nextInt (size));
            midi.addEvent (juce::MidiMessage::noteOn (1, random.nextInt (128), (juce::uint8) 100), random.nextInt (size));
        }
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
        processInRealtime (processor, view, midi);
        hitsHeard += view.getMagnitude (0, 0, size) > 0.0f ? 1 : 0;
        ppq += size * 150.0 / (60.0 * 48000.0);
        if (block % 50 == 0)
            newChain();
        if (block % 100 == 0)
        {
            set (ParameterIds::chain, (float) ((block / 100) % 2));
            set (ParameterIds::patternSwitch, (float) ((block / 200) % 3));
            set (ParameterIds::autoFill, (float) ((block / 100) % 6));
        }
    }
    processor.setPlayHead (nullptr);
    EXPECT_GT (hitsHeard, 1000);
}

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wfunction-effects"
// One cycle of the standalone app's JACK client after its device has read the
// port: the cycle's MIDI kept to channel messages, the transport turned into a
// play head, the player's callback with every part on its own pair.
static void jackCycleInRealtime (FakeJackDevice& device, StandalonePlayer& player, juce::AudioBuffer<float>& ports,
                                 const std::vector<std::vector<unsigned char>>& events, const jack_position_t& position) [[clang::nonblocking]]
{
    device.midi.clear();
    for (size_t i = 0; i < events.size(); ++i)
        JackCycle::addChannelMessage (device.midi, 4096, events[i].data(), events[i].size(), (uint32_t) (i * 17), 256);
    device.transport = JackCycle::position (position, JackTransportRolling, 48000.0);
    player.audioDeviceIOCallbackWithContext (nullptr, 0, ports.getArrayOfWritePointers(), ports.getNumChannels(), 256, {});
}
#pragma clang diagnostic pop

TEST_F (RealtimeSanitizerTest, TheStandaloneAppsJackCycle)
{
    VelmorinAudioProcessor processor;
    processor.multiOutState = true;
    auto* sequencerOn = processor.parameters.getParameter (ParameterIds::sequencerOn);
    sequencerOn->setValueNotifyingHost (1.0f);

    StandalonePlayer player;
    player.setProcessor (&processor);
    FakeJackDevice device (24);
    device.midi.ensureSize (4096);
    player.audioDeviceAboutToStart (&device);

    juce::AudioBuffer<float> ports (24, 256);
    juce::Random random (3);
    int cyclesHeard = 0;
    for (int cycle = 0; cycle < 2000; ++cycle)
    {
        // Built outside the real-time section, as JACK fills its port buffers.
        std::vector<std::vector<unsigned char>> events;
        for (int e = 0; e < 3; ++e)
            events.push_back ({ 0x90, (unsigned char) (36 + random.nextInt (12)), 100 });
        events.push_back ({ 0xf0, 0x7e, 0xf7 });
        events.push_back ({ 0xf8 });

        jack_position_t position {};
        const auto beats = cycle * 256 / 48000.0 * 2.0;
        position.valid = JackPositionBBT;
        position.bar = (int32_t) beats / 4 + 1;
        position.beat = (int32_t) beats % 4 + 1;
        position.tick = (int32_t) ((beats - (int) beats) * 1920.0);
        position.ticks_per_beat = 1920.0;
        position.beats_per_bar = 4.0f;
        position.beat_type = 4.0f;
        position.beats_per_minute = 120.0;

        jackCycleInRealtime (device, player, ports, events, position);
        cyclesHeard += ports.getMagnitude (4, 0, 256) > 0.0f ? 1 : 0;
    }
    player.audioDeviceStopped();
    EXPECT_GT (cyclesHeard, 100);
}

// The app's JACK client on a server of its own (the dummy driver), its process
// callback checked by the sanitizer while notes arrive at its MIDI input and
// the transport rolls.
TEST_F (RealtimeSanitizerTest, TheJackClientsProcessCallback)
{
    if (! DummyJackServer::isInstalled())
        GTEST_SKIP() << "jackd is not installed";
    DummyJackServer jack;
    ASSERT_TRUE (jack.start());
    DummyJackServer::Program notes;

    {
        JackAudioDeviceType type;
        type.scanForDevices();
        ASSERT_TRUE (type.getDeviceNames (false).contains ("system"));
        std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", {}));
        ASSERT_NE (device, nullptr);

        VelmorinAudioProcessor processor;
        processor.multiOutState = true;
        processor.showMeters (true); // part D's meter tells that it plays
        StandalonePlayer player;
        player.setProcessor (&processor);
        juce::BigInteger mainPair;
        mainPair.setRange (0, 2, true);
        ASSERT_EQ (device->open ({}, mainPair, 48000.0, 256), "");
        device->start (&player);

        // Notes on C and D every quarter of a second, and the transport rolling.
        ASSERT_TRUE (notes.start ({ "jack_midiseq", "velmorin-rtsan-notes", "12000", "0", "36", "2000", "6000", "38", "2000" }));
        for (int tries = 0; tries < 50 && std::system ("jack_connect velmorin-rtsan-notes:out Velmorin:midi_in 2> /dev/null") != 0; ++tries)
            juce::Thread::sleep (100);
        std::system ("echo play | jack_transport > /dev/null 2>&1");
        float loudestD = 0.0f;
        for (int tenth = 0; tenth < 20; ++tenth)
        {
            juce::Thread::sleep (100);
            loudestD = std::max (loudestD, processor.partLevels[2].load());
        }

        device->stop();
        device->close();
        EXPECT_GT (loudestD, 0.0f);
    }
}
