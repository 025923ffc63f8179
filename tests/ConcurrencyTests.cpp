// The audio thread renders with notes, controllers and program changes while
// the message thread does everything a user and a host do at the same time.
// Run under ThreadSanitizer by make test-tsan.

#include "StateTestHelpers.h"
#include "state/SoundPresets.h"

#include <atomic>
#include <thread>

using namespace testing_helpers;

namespace
{
// A host's transport, written and read on the audio thread only.
struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    // The test sets the transport before it starts the audio thread; from then on only that thread
    // moves the position.
    PositionInfo info;
};

// Gives each test a prepared processor with kits, a user kit and a factory sound to load. A test
// starts its own audio thread and must join it before its locals go, because the thread's lambda
// holds them by reference.
struct ConcurrencyTest : PresetFolderTest
{
    std::unique_ptr<VelmorinAudioProcessor> processor;

    void SetUp() override
    {
        PresetFolderTest::SetUp();
        // The three kits differ in their number: 300, 600 and 900.
        for (int i = 0; i < 3; ++i)
            writeKitFile (PresetFolder::midiFolder().getChildFile ("midi" + juce::String (i) + ".vlp"), "midi", 300.0f * (float) (i + 1));
        writeKitFile (PresetFolder::root().getChildFile ("User.vlp"), "User", 700.0f);

        processor = std::make_unique<VelmorinAudioProcessor>();
        addFactoryKits (*processor);
        processor->factorySounds.addPreset ("<VELMORIN_SOUND Cutoff=\"0.3\" Sound_Name=\"S\"/>");
        // Every buffer in these tests has 64 samples, the block size promised here; larger blocks
        // would need a larger promise.
        processor->setRateAndBufferSizeDetails (48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
    }
};
}

TEST_F (ConcurrencyTest, AudioThreadRendersWhileTheMessageThreadEditsEverything)
{
    // The test thread clears running to end the audio loop, and blocks tells it how far rendering
    // has come; both are atomic because two threads use them.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 64);
        // Each thread has a generator of its own, as juce::Random is not made for sharing. The
        // fixed seeds repeat the draws, though not how the threads interleave.
        juce::Random random (1);
        while (running)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (24), 1.0f), random.nextInt (64));
            // Controllers 20 to 27 are also the range lastCC is drawn from below, so these
            // messages meet the assignments being made and removed.
            for (int c = 0; c < 4; ++c)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + random.nextInt (8), random.nextInt (128)), random.nextInt (64));
            if (random.nextInt (50) == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, random.nextInt (4)), 0);

            processor->processBlock (buffer, midi);
            // A failed ASSERT returns from this lambda only. The editing loop ends by the clock
            // and not by the block count, so the test still reaches its join.
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                ASSERT_TRUE (std::isfinite (buffer.getMagnitude (c, 0, 64)));
            ++blocks;
        }
    });

    SoundPresets presets (4, processor->parameters, processor->randomizer, processor->factorySounds, processor->soundNames);
    juce::MemoryBlock savedState;
    // Filled before the loop, so that case 2 has a valid state to load even when it is drawn
    // before case 3.
    processor->getStateInformation (savedState);
    const auto& params = processor->getParameters();
    juce::Random random (2);

    const auto until = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < until)
    {
        // Cases 4 and 5 need the parameter's ID, which the plain parameter type does not have,
        // hence the cast.
        auto* param = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[random.nextInt (params.size())]);
        processor->ccMapper.lastCC = 20 + random.nextInt (8);

        // Draws 0 to 12; 12 has no case of its own and falls to the default, which is thus as
        // likely as the others.
        switch (random.nextInt (13))
        {
            case 0:  processor->kits.selectNextKit(); break;
            case 1:  processor->kits.kitMenuResult (13); break;
            case 2:  processor->setStateInformation (savedState.getData(), (int) savedState.getSize()); break;
            case 3:  processor->getStateInformation (savedState); break;
            case 4:  processor->ccMapper.assignLastCC (param->paramID); break;
            case 5:  processor->ccMapper.removeAssignment (param->paramID); break;
            // Loads the mapper's own XML back, so the assignments are rewritten while incoming
            // controllers use them.
            case 6:  processor->ccMapper.loadFromXml (*processor->ccMapper.createXml()); break;
            case 7:  processor->bulkActions.randomizeAllSounds(); break;
            case 8:  processor->loadPendingProgram(); break;
            case 9:  presets.selectNextSound(); break;
            case 10: processor->multiOutState = ! processor->multiOutState; break;
            case 11: setPlainValue (*processor, chokeGroupParameterId (random.nextInt (12)), (float) random.nextInt (maxChokeGroup + 1)); break;
            default: param->setValueNotifyingHost (random.nextFloat()); break;
        }
    }

    running = false;
    audio.join();
    // Shows that the audio thread really rendered beside the edits instead of starting late or
    // stopping early.
    EXPECT_GT (blocks.load(), 100);
}

TEST (PadHitQueueConcurrency, EveryHitArrivesOnceAndInOrderAcrossThreads)
{
    PadHitQueue queue;
    constexpr int hits = 10000;
    std::atomic<bool> done { false };
    std::vector<int> received;
    // Room for all hits up front keeps the draining thread from reallocating. Only that thread
    // touches the vector until the join.
    received.reserve (hits);

    std::thread audio ([&]
    {
        // done is set after the last accepted post, but hits may still be queued then, so the loop
        // also waits for the full count.
        while (! done || (int) received.size() < hits)
            queue.drain ([&] (PadHitQueue::Hit hit) { received.push_back (hit.part); });
    });

    // A hit the full queue refused is posted again.
    for (int i = 0; i < hits;)
    {
        if (queue.post ({ i % 12, 100 }))
            ++i;
        else
            std::this_thread::yield();
    }
    done = true;
    audio.join();

    // The count comes first: a hit delivered twice would make it too large. After that, position
    // decides the part, so hit 25 must be for part 1.
    ASSERT_EQ ((int) received.size(), hits);
    for (int i = 0; i < hits; ++i)
        ASSERT_EQ (received[(size_t) i], i % 12) << i;

    // A full queue drops hits rather than waiting.
    for (int i = 0; i < PadHitQueue::capacity; ++i)
        ASSERT_TRUE (queue.post ({ 1, 100 }));
    EXPECT_FALSE (queue.post ({ 1, 100 }));
}

// Hits are posted in bursts paced by the block counter, so the queue is drained between them and
// each post must be accepted, unlike in the queue's own test, where a refused hit is retried.
TEST_F (ConcurrencyTest, PadHitsFromTheMessageThreadPlayWhileTheAudioThreadRenders)
{
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<float> loudest { 0.0f };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 64);
        while (running)
        {
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            // Load and store are two steps, which is enough because this thread is the only
            // writer.
            loudest = juce::jmax (loudest.load(), buffer.getMagnitude (0, 64));
            ++blocks;
        }
    });

    // Bursts of 64 hits between two blocks: none may be dropped.
    for (int posted = 0; posted < 10000;)
    {
        const auto block = blocks.load();
        // Both counters rise together, so the last burst is shorter: 156 bursts of 64 make 9984
        // hits and leave 16.
        for (int i = 0; i < 64 && posted < 10000; ++i, ++posted)
            ASSERT_TRUE (processor->playPart (posted % 12)) << posted;
        // One more block is not enough: if the count was 10, the block then under way may have
        // emptied the queue before the burst, so the wait is for 12.
        while (blocks.load() < block + 2)
            std::this_thread::yield();
    }

    running = false;
    audio.join();
    // The blocks carry no MIDI, so this level shows that posted hits were played and not merely
    // accepted.
    EXPECT_GT (loudest.load(), 0.01f);
}

TEST_F (ConcurrencyTest, ChainEditsWhileTheChainPlaysAndNotesPickPatterns)
{
    HostPlayHead host;
    host.info.setIsPlaying (true);
    // A fast tempo passes many steps in little time: at 300 bpm a quarter note lasts 9600 samples,
    // or 150 blocks, so 2000 blocks cover more than 13 of them.
    host.info.setBpm (300.0);
    host.info.setPpqPosition (0.0);
    processor->setPlayHead (&host);
    for (auto* id : { ParameterIds::sequencerOn, ParameterIds::chain })
        processor->parameters.getParameter (id)->setValueNotifyingHost (1.0f);
    // The pattern's number serves as its part too: pattern 3 triggers part 3 on its first step, so
    // each pattern in the chain plays something different.
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        processor->patterns.setStep (pattern, pattern, 0, PatternBank::Flag::trigger, true);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 64);
        juce::MidiBuffer midi;
        double ppq = 0.0;
        for (int block = 0; running; ++block)
        {
            // A pattern-pick note on channel 16 now and then, beside a part's.
            midi.clear();
            if (block % 7 == 0)
            {
                // 7 and 12 share no factor, so the notes go through all twelve in turn: blocks 0,
                // 7 and 14 give 48, 55 and 50.
                midi.addEvent (juce::MidiMessage::noteOn (16, 48 + block % 12, (juce::uint8) 100), block % 64);
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 12, (juce::uint8) 100), block % 64);
            }
            host.info.setPpqPosition (ppq);
            processor->processBlock (buffer, midi);
            // Advances by the quarter notes in one block, here 1/150, so that each block starts
            // where the last one ended.
            ppq += 64 * 300.0 / (60.0 * 48000.0);
            ++blocks;
        }
    });

    juce::Random random (12);
    const auto choose = [this, &random] (const char* id) { processor->parameters.getParameter (id)->setValueNotifyingHost (random.nextFloat()); };
    // Runs until there are both 2000 blocks and 2000 edits, so neither a slow audio thread nor a
    // slow editing thread cuts the overlap short.
    for (int edit = 0; blocks < 2000 || edit < 2000; ++edit)
    {
        switch (edit % 6)
        {
            case 0:
            {
                PatternChain::Entries chain;
                // The length is drawn once and counted down: 3 adds three entries, and 0 adds
                // none, which sets an empty chain.
                for (int entry = random.nextInt (PatternChain::maxEntries + 1); --entry >= 0;)
                    chain.add ({ random.nextInt (PatternBank::numPatterns), 1 + random.nextInt (PatternChain::maxPasses) });
                processor->patterns.chain.set (chain);
                break;
            }
            case 1: processor->patterns.setLength (random.nextInt (PatternBank::numPatterns), 1 + random.nextInt (32)); break;
            case 2: choose (random.nextBool() ? ParameterIds::chain : ParameterIds::pattern); break;
            case 3: choose (random.nextBool() ? ParameterIds::patternSwitch : ParameterIds::autoFill); break;
            case 4: processor->parameters.getParameter (ParameterIds::patternSelect)->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f); break;
            case 5:
            {
                juce::MemoryBlock state;
                processor->getStateInformation (state);
                // The chain may be replaced at any moment, so only the bound that holds for every
                // chain can be checked, not the current chain's length.
                EXPECT_LE (processor->sequencer.getPlayingEntry(), PatternChain::maxEntries - 1);
                break;
            }
        }
    }
    running = false;
    audio.join();
    // The play head is a local of this test while the processor belongs to the fixture and
    // outlives it, so the pointer is cleared first, once no block can be using it.
    processor->setPlayHead (nullptr);
    EXPECT_TRUE (processor->sequencer.isPlaying());
}

TEST_F (ConcurrencyTest, PatternEditsWhileTheSequencerPlays)
{
    HostPlayHead host;
    host.info.setIsPlaying (true);
    host.info.setBpm (300.0);
    host.info.setPpqPosition (0.0);
    processor->setPlayHead (&host);
    processor->parameters.getParameter (ParameterIds::sequencerOn)->setValueNotifyingHost (1.0f);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 64);
        juce::MidiBuffer midi;
        double ppq = 0.0;
        while (running)
        {
            // The host's play head is written and read on the audio thread only.
            host.info.setPpqPosition (ppq);
            processor->processBlock (buffer, midi);
            ppq += 64 * 300.0 / (60.0 * 48000.0);
            ++blocks;
        }
    });

    juce::Random random (4);
    // Going through the kinds of edit in turn gives each of the eleven at least 181 runs in 2000
    // edits; only their arguments are random.
    for (int edit = 0; blocks < 2000 || edit < 2000; ++edit)
    {
        const auto pattern = random.nextInt (PatternBank::numPatterns);
        switch (edit % 11)
        {
            case 0: processor->patterns.setStep (pattern, random.nextInt (12), random.nextInt (32), PatternBank::Flag::trigger, random.nextBool()); break;
            case 6:
            {
                Step step;
                step.trigger = random.nextBool();
                step.fill = random.nextBool();
                // The draws span 1 to 100, eight condition types, 1 to 127, -12 to 12 and -1 to
                // 100, so both ends of each range can occur.
                step.values = { (std::uint8_t) (1 + random.nextInt (100)), { (StepCondition::Type) random.nextInt (8), 1, 2 },
                                (std::uint8_t) (1 + random.nextInt (127)), (std::int8_t) (random.nextInt (25) - 12),
                                (std::int8_t) (random.nextInt (102) - 1) };
                processor->patterns.setStep (pattern, random.nextInt (12), random.nextInt (32), step);
                break;
            }
            // A row's length may be 0, unlike a pattern's, which is drawn from 1 to 32.
            case 7: processor->patterns.setRowLength (pattern, random.nextInt (12), random.nextInt (33)); break;
            case 8: processor->parameters.getParameter (ParameterIds::fillSwitch)->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f); break;
            case 9: processor->parameters.getParameter (ParameterIds::morph)->setValueNotifyingHost (random.nextFloat()); break;
            case 10:
            {
                // What the window's MORPH menu does.
                auto& actions = processor->soundsBActions;
                switch (random.nextInt (3))
                {
                    // Needs at least one factory kit to draw from; SetUp adds them.
                    case 0: actions.loadKitAsB (*processor->factoryKits.getPreset (random.nextInt (processor->factoryKits.size()))); break;
                    case 1: actions.swap(); break;
                    default: actions.copySoundToB (random.nextInt (12)); break;
                }
                break;
            }
            case 1: processor->patterns.setLength (pattern, 1 + random.nextInt (32)); break;
            // Source and target are drawn apart, so a pattern is sometimes copied onto itself.
            case 2: processor->patterns.set (pattern, processor->patterns.get (random.nextInt (PatternBank::numPatterns))); break;
            case 3: processor->parameters.getParameter (ParameterIds::pattern)->setValueNotifyingHost (random.nextFloat()); break;
            case 4: processor->setFreeRunning (random.nextBool()); break;
            case 5:
            {
                // The saved bytes are not looked at; the point is that saving reads the patterns
                // while the audio thread plays them.
                juce::MemoryBlock state;
                processor->getStateInformation (state);
                EXPECT_GE (processor->sequencer.getPlayingStep(), 0);
                break;
            }
        }
    }
    running = false;
    audio.join();
    processor->setPlayHead (nullptr);
    // Asked after the join, so the answer is the state the last block left behind.
    EXPECT_TRUE (processor->sequencer.isPlaying());
}
