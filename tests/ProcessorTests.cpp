#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// A processor driven block by block as a host would.
struct ProcessorRig
{
    // The tests read what a part played from its meter, as a window shows it.
    ProcessorRig()
    {
        resetToDefaults (processor);
        processor.showMeters (true);
    }

    VelmorinAudioProcessor processor;

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    // Lets every smoother reach its target at once: the first block sets the
    // targets, the second prepare jumps to them.
    void settle()
    {
        prepare();
        process (blockSize);
        prepare();
    }

    juce::AudioBuffer<float> process (int numSamples, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), numSamples);
        processor.processBlock (buffer, midi);
        return buffer;
    }

    // Plays a note at the start and renders `blocks` blocks, all appended.
    juce::AudioBuffer<float> play (std::initializer_list<int> notes, int blocks = 10)
    {
        const auto channels = processor.getTotalNumOutputChannels();
        juce::AudioBuffer<float> all (channels, blocks * blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (auto note : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);

            auto block = process (blockSize, midi);
            for (int c = 0; c < channels; ++c)
                all.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }
        return all;
    }

    void setAllParts (PartParam param, float value)
    {
        for (int part = 0; part < 12; ++part)
            setPartValue (processor, param, part, value);
    }

    void setLayout (int enabledBuses)
    {
        auto layout = processor.getBusesLayout();
        for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
            layout.outputBuses.getReference (bus) = bus < enabledBuses ? juce::AudioChannelSet::stereo()
                                                                        : juce::AudioChannelSet::disabled();
        EXPECT_TRUE (processor.setBusesLayout (layout));
    }
};

struct ProcessorTest : ::testing::Test, ProcessorRig {};

float channelPeak (const juce::AudioBuffer<float>& b, int channel)
{
    return b.getMagnitude (channel, 0, b.getNumSamples());
}

std::vector<int> channelsWithSignal (const juce::AudioBuffer<float>& b)
{
    std::vector<int> result;
    for (int c = 0; c < b.getNumChannels(); ++c)
        if (channelPeak (b, c) > 1e-4f)
            result.push_back (c);
    return result;
}
}

TEST_F (ProcessorTest, IdentityAndPrograms)
{
    EXPECT_EQ (processor.getName(), "Velmorin");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getNumVoices(), 8);
    // A new instance without a user default starts with the factory kit "Leftfield_Kit".
    EXPECT_EQ (processor.kitName, "Leftfield_Kit");
    EXPECT_EQ (processor.soundNames.size(), 12);
    EXPECT_EQ (processor.soundNames[11], "SYNTH_TunnelBass");
}

TEST_F (ProcessorTest, SixteenNamedStereoOutputBuses)
{
    const char* const names[] = { "MAIN", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "--", "--", "--", "--" };

    ASSERT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 16);
    for (int bus = 0; bus < 16; ++bus)
    {
        EXPECT_EQ (processor.getBus (false, bus)->getName(), names[bus]);
        EXPECT_EQ (processor.getBus (false, bus)->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_EQ (processor.getBus (false, bus)->isEnabled(), bus < 12) << bus;
    }
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 24);
}

TEST_F (ProcessorTest, AcceptsStereoOrDisabledBusesWithAStereoMain)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();

    const auto layoutOf = [&] (std::vector<juce::AudioChannelSet> outputs, bool withInput = false)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (auto& set : outputs)
            layout.outputBuses.add (set);
        if (withInput)
            layout.inputBuses.add (stereo);
        return layout;
    };

    std::vector<juce::AudioChannelSet> all (16, stereo), mainOnly (16, off), someParts (16, off);
    mainOnly[0] = stereo;
    someParts[0] = someParts[3] = someParts[7] = stereo;

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (all)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (mainOnly)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutOf (someParts)));

    auto monoPart = all;
    monoPart[4] = juce::AudioChannelSet::mono();
    auto mainOff = all;
    mainOff[0] = off;
    auto monoMain = mainOnly;
    monoMain[0] = juce::AudioChannelSet::mono();

    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (monoPart)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (mainOff)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (monoMain)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf (all, true)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf ({})));

    EXPECT_FALSE (processor.canAddBus (false)); // already sixteen
    EXPECT_TRUE (processor.canRemoveBus (false));
    EXPECT_FALSE (processor.canAddBus (true));
    EXPECT_FALSE (processor.canRemoveBus (true));
}

TEST (ProcessorRouting, StereoModeMixesEveryPartToTheMainPair)
{
    for (int part = 0; part < 12; ++part)
    {
        ProcessorRig rig;
        rig.settle();
        EXPECT_EQ (channelsWithSignal (rig.play ({ 48 + part }, 4)), (std::vector<int> { 0, 1 })) << "part " << part;
    }
}

TEST_F (ProcessorTest, MetersAreMeasuredOnlyWhileAWindowShowsThem)
{
    // The rig's window closes; then two open, and one closes: the other still shows them.
    settle();
    struct Change
    {
        int opens; // 1: a window opens, -1: one closes
        bool measured;
    };
    for (const auto change : { Change { -1, false }, Change { 1, true }, Change { 1, true }, Change { -1, true }, Change { -1, false } })
    {
        processor.showMeters (change.opens > 0);
        const auto out = play ({ 48 }, 2);
        ASSERT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f);
        EXPECT_EQ (processor.partLevels[0].load() > 0.0f, change.measured);
    }
}

TEST (ProcessorRouting, MultiOutSendsEachPartToItsOwnBus)
{
    // Bus 0 is the main output and part C's own; the four spare buses stay off.
    for (int part = 0; part < 12; ++part)
    {
        ProcessorRig rig;
        rig.processor.multiOutState = true;
        rig.settle();
        EXPECT_EQ (channelsWithSignal (rig.play ({ 48 + part }, 4)), (std::vector<int> { 2 * part, 2 * part + 1 }))
            << "part " << part;
    }
}

TEST_F (ProcessorTest, MultiOutWithOnlyTheMainBusMixesEverything)
{
    setLayout (1);
    processor.multiOutState = true;
    settle();
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);
    const auto out = play ({ 49, 55, 59 }, 4);
    EXPECT_EQ (channelsWithSignal (out), (std::vector<int> { 0, 1 }));
    for (const auto part : { 1, 7, 11 })
        EXPECT_GT (processor.partLevels[(size_t) part].load(), 0.0f);
}

TEST (ProcessorRouting, MultiOutDropsPartsWhoseBusIsDisabled)
{
    for (const auto& [note, expected] : { std::pair { 51, std::vector<int> { 6, 7 } }, std::pair { 52, std::vector<int> {} } })
    {
        ProcessorRig rig;
        rig.setLayout (4); // MAIN, C#, D, D#
        rig.processor.multiOutState = true;
        rig.settle();
        EXPECT_EQ (channelsWithSignal (rig.play ({ note }, 4)), expected) << "note " << note;
    }
}

TEST_F (ProcessorTest, PanIsALinearBalance)
{
    struct Case { float pan, leftGain, rightGain; };
    const Case cases[] = { { 0.0f, 1.0f, 1.0f }, { -100.0f, 1.0f, 0.0f }, { 100.0f, 0.0f, 1.0f },
                           { 50.0f, 0.5f, 1.0f }, { -50.0f, 1.0f, 0.5f } };

    // A quiet part keeps the soft clipper linear.
    setPartValue (processor, PartParam::level, 0, -40.0f);

    for (const auto& c : cases)
    {
        setPartValue (processor, PartParam::pan, 0, c.pan);
        settle();
        const auto out = play ({ 60 }, 6);
        const auto left = out.getRMSLevel (0, 0, out.getNumSamples());
        const auto right = out.getRMSLevel (1, 0, out.getNumSamples());
        const auto louder = std::max (left, right);
        ASSERT_GT (louder, 0.0f);
        EXPECT_NEAR (left / louder, c.leftGain, 1e-3) << "pan " << c.pan;
        EXPECT_NEAR (right / louder, c.rightGain, 1e-3) << "pan " << c.pan;
    }
}

TEST_F (ProcessorTest, SoloAndMuteDropPartsAndZeroTheirMeters)
{
    processor.multiOutState = true;
    setPartValue (processor, PartParam::solo, 2, 1.0f);
    setPartValue (processor, PartParam::solo, 5, 1.0f);
    setPartValue (processor, PartParam::mute, 5, 1.0f); // soloed and muted: silent
    setPlainValue (processor, "polyphony", 2.0f);      // a voice for every part
    settle();

    std::initializer_list<int> everyPart = { 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59 };
    const auto out = play (everyPart, 4);
    EXPECT_EQ (channelsWithSignal (out), (std::vector<int> { 4, 5 }));

    for (int part = 0; part < 12; ++part)
    {
        if (part == 2)
            EXPECT_GT (processor.partLevels[(size_t) part].load(), 0.0f);
        else
            EXPECT_EQ (processor.partLevels[(size_t) part].load(), 0.0f) << part;
    }
}

TEST_F (ProcessorTest, MeterIsTheRmsOfThePartAfterLevelAndOutputGain)
{
    // Part level -6 dB (default) and output 0 dB: a full-scale hit through the
    // drive's tanh peaks at tanh (1) * 0.501; its RMS over a block is below that.
    settle();
    play ({ 60 }, 2);
    const auto level = processor.partLevels[0].load();
    EXPECT_GT (level, 0.05f);
    EXPECT_LT (level, std::tanh (1.0f) * 0.5012f);

    process (0);
    for (auto& meter : processor.partLevels)
        EXPECT_EQ (meter.load(), 0.0f);
}

TEST_F (ProcessorTest, SoftClipperIsTheRationalTanhApproximation)
{
    struct Case { float in, out; };
    for (const auto& c : { Case { 1.0f, 0.76159f }, Case { 5.0f, 1.00001f }, Case { 10.0f, 1.00917f }, Case { 20.0f, 1.13348f } })
        EXPECT_NEAR (juce::dsp::FastMathApproximations::tanh (c.in), c.out, 1e-5f) << c.in;

    // Driven hard, the output goes beyond 1 (a true tanh never would) and stays bounded.
    setPartValue (processor, PartParam::drive, 0, 1.0f);
    setPartValue (processor, PartParam::level, 0, 12.0f);
    setPlainValue (processor, "Output_Amplitude", 12.0f);
    settle();
    const auto out = play ({ 60 }, 10);
    EXPECT_GT (channelPeak (out, 0), 1.0f);
    EXPECT_LT (channelPeak (out, 0), 1.5f); // the clipper gives at most ~1.13, the high-pass overshoots a little
}

TEST_F (ProcessorTest, OutputGainRisesFromSilenceAfterTheFirstPrepare)
{
    prepare();
    const auto out = play ({ 60 }, 1);
    // 60 ms ramp: the first samples of the first block are nearly silent.
    EXPECT_LT (out.getMagnitude (0, 0, 48), 0.01f);
    EXPECT_GT (out.getMagnitude (0, 240, 240), 0.01f);
}

TEST_F (ProcessorTest, PolyphonyChoiceSetsTheVoiceCountAndCutsSoundingNotes)
{
    settle();
    play ({ 60, 62, 64 }, 1);
    EXPECT_GT (processor.partLevels[0].load(), 0.0f);

    setPlainValue (processor, "polyphony", 0.0f); // MONO
    process (blockSize);
    EXPECT_EQ (processor.getNumVoices(), 1);
    for (auto& meter : processor.partLevels)
        EXPECT_EQ (meter.load(), 0.0f);

    const auto soundingParts = [&]
    {
        return std::count_if (processor.partLevels.begin(), processor.partLevels.end(),
                              [] (auto& meter) { return meter.load() > 0.0f; });
    };

    play ({ 60, 62, 64 }, 1); // one voice: the last note steals it
    EXPECT_EQ (soundingParts(), 1);
    EXPECT_GT (processor.partLevels[4].load(), 0.0f);

    setPlainValue (processor, "polyphony", 2.0f);
    process (blockSize);
    EXPECT_EQ (processor.getNumVoices(), 16);
    play ({ 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, 1);
    EXPECT_EQ (soundingParts(), 12);

    setPlainValue (processor, "polyphony", 1.0f);
    process (blockSize);
    EXPECT_EQ (processor.getNumVoices(), 8);
}

TEST_F (ProcessorTest, NoteOffsNeverShortenAHit)
{
    setPartValue (processor, PartParam::ampEnvAttack, 0, 1.0f);
    setPartValue (processor, PartParam::ampEnvRelease, 0, 100.0f);
    settle();

    juce::MidiBuffer noteOn, offs;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    offs.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    offs.addEvent (juce::MidiMessage::allNotesOff (1), 1);
    offs.addEvent (juce::MidiMessage::allSoundOff (1), 2);

    process (blockSize, noteOn);
    process (blockSize, offs);

    // 101 ms in all: the hit still sounds in the blocks up to 100 ms, then stops.
    for (int block = 2; block < 10; ++block)
    {
        process (blockSize);
        EXPECT_GT (processor.partLevels[0].load(), 0.0f) << "block " << block;
    }
    process (blockSize);
    process (blockSize);
    EXPECT_EQ (processor.partLevels[0].load(), 0.0f);
}

TEST_F (ProcessorTest, RepeatedNotesTakeFurtherVoicesThenSteal)
{
    setAllParts (PartParam::ampEnvRelease, 2000.0f);
    settle();

    for (int hit = 0; hit < 12; ++hit)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
        const auto out = process (blockSize, midi);
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
    }
    EXPECT_EQ (processor.getNumVoices(), 8);
}

// A part is read again only when one of its parameters moved: every way a
// value can move reaches the very next block.
TEST (ProcessorParameterChanges, EveryRouteReachesTheNextBlock)
{
    struct Route
    {
        const char* name;
        std::function<void (VelmorinAudioProcessor&, juce::MidiBuffer&)> muteAllParts;
    };
    const Route routes[] = {
        { "host automation",
          [] (VelmorinAudioProcessor& p, juce::MidiBuffer&)
          {
              for (int part = 0; part < 12; ++part)
                  p.parameters.getParameter (partParameterIdString (PartParam::mute, part))->setValueNotifyingHost (1.0f);
          } },
        { "a kit",
          [] (VelmorinAudioProcessor& p, juce::MidiBuffer&)
          {
              auto kit = p.kits.currentKit().createXml();
              for (auto* param : kit->getChildWithTagNameIterator ("PARAM"))
                  if (param->getStringAttribute ("id").endsWith ("_Mute"))
                      param->setAttribute ("value", 1.0);
              p.kits.loadFactoryKit (*kit);
          } },
        { "a learnt controller, in the block itself",
          [] (VelmorinAudioProcessor& p, juce::MidiBuffer& midi)
          {
              for (int part = 0; part < 12; ++part)
              {
                  p.ccMapper.lastCC = 20 + part;
                  p.ccMapper.assignLastCC (partParameterIdString (PartParam::mute, part));
                  midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + part, 127), 0);
              }
          } },
    };

    for (const auto& route : routes)
    {
        ProcessorRig rig;
        setPlainValue (rig.processor, "polyphony", 2.0f); // a voice for every part
        rig.settle();
        const auto everyPart = [] (juce::MidiBuffer& midi)
        {
            for (int note = 48; note < 60; ++note)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        };
        // The meters show what each part played in the block.
        const auto partsHeard = [&rig]
        {
            int heard = 0;
            for (const auto& level : rig.processor.partLevels)
                heard += level.load() > 0.0f ? 1 : 0;
            return heard;
        };
        juce::MidiBuffer first;
        everyPart (first);
        rig.process (blockSize, first);
        ASSERT_EQ (partsHeard(), 12) << route.name;

        juce::MidiBuffer second;
        route.muteAllParts (rig.processor, second);
        everyPart (second);
        rig.process (blockSize, second);
        EXPECT_EQ (partsHeard(), 0) << route.name;
    }
}
