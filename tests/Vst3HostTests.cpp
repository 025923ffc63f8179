// Loads the built VST3 bundle through the framework's own VST3 hosting, as a
// DAW would, and plays it.

#include <juce_audio_processors/juce_audio_processors.h>

#include "MessageLoop.h"
#include "ParameterLayout.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <thread>

namespace
{
// An empty instance means loading failed. loadVelmorin has already recorded the failure by then,
// so each test only has to check the pointer before using it.
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

LoadedPlugin loadVelmorin()
{
    juce::VST3PluginFormat format;
    // The array owns the descriptions found by the scan and deletes them on return, which is why
    // the chosen one is copied into the result below.
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, VELMORIN_VST3_BUNDLE);

    LoadedPlugin plugin;
    // Both no match and several matches end here. GoogleTest's ASSERT macros need a function
    // returning void, so the failure is recorded by hand and a plugin without an instance goes
    // back to the caller.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << VELMORIN_VST3_BUNDLE << ", found " << found.size();
        return plugin;
    }

    plugin.description = *found[0];
    juce::String error;
    // The rate and block size here are only starting values; the tests that render audio prepare
    // the instance again with their own. On failure the reason arrives in error and is printed by
    // the check below.
    plugin.instance = format.createInstanceFromDescription (plugin.description, 48000.0, 512, error);
    EXPECT_NE (plugin.instance, nullptr) << error;
    return plugin;
}

// The plug-in's view inside a host window, as a DAW shows it, and closed as a DAW closes it.
struct HostedEditor
{
    // The members are built in the order instance, editor, window. A constructor cannot use ASSERT
    // either, so a missing editor leaves the window empty and hidden, and the tests look at the
    // editor pointer themselves.
    explicit HostedEditor (juce::AudioPluginInstance& p) : instance (p), editor (p.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        // The window only borrows the editor, since the unique_ptr deletes it. Passing true fits
        // the window to the editor's size.
        window.setContentNonOwned (editor.get(), true);
        // Keeps ordinary windows from covering the editor, which matters when a test sends a click
        // to a screen position.
        window.setAlwaysOnTop (true);
        window.setVisible (true);
    }

    ~HostedEditor()
    {
        // The order matters: the editor leaves the window, then the processor is told to forget
        // it, and only afterwards do the members go, window before editor. Without the
        // editorBeingDeleted call the processor would keep a pointer to a deleted editor, and the
        // next createEditorIfNeeded could hand it out again.
        window.clearContentComponent();
        if (editor != nullptr)
            instance.editorBeingDeleted (editor.get());
    }

    juce::AudioPluginInstance& instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "Velmorin", juce::Colours::black, 0 };
};

// What every rendered block must satisfy: finite, no subnormal numbers, bounded.
struct OutputCheck
{
    // Stops at the first bad sample, so one fault gives one message instead of thousands. The peak
    // keeps growing over successive calls, which lets a test ask after many blocks whether
    // anything sounded. A block of no samples passes.
    bool check (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto* samples = buffer.getReadPointer (c);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto y = samples[i];
                // NaN needs the isfinite test, because comparing NaN with 2.0 is false and would
                // let it through. Exact zero is not subnormal, so silence passes, as does a sample
                // of exactly 2.0.
                if (! std::isfinite (y) || std::fpclassify (y) == FP_SUBNORMAL || std::abs (y) > 2.0f)
                {
                    ADD_FAILURE() << "bad sample " << y << " on channel " << c << " at " << i;
                    return false;
                }
                peak = std::max (peak, std::abs (y));
            }
        }
        return true;
    }

    float peak = 0.0f;
};

// Plays `seconds` of audio in blocks, with hits on every part at the start and
// now and then, and checks every block.
void play (juce::AudioPluginInstance& instance, double seconds, const std::function<int()>& nextBlockSize,
           OutputCheck& check, const std::function<void()>& beforeEachBlock = {})
{
    // The length is counted at the instance's own rate, so that has to be set before play is
    // called. The last block is not shortened: 0.2 s at 44100 Hz is 8820 samples, which blocks of
    // 4096 cover in three calls, 12288 samples in all.
    const auto rate = instance.getSampleRate();
    const auto total = (int) (seconds * rate);
    // Reserves room for 8192 samples per channel, more than any block size used here, so that the
    // setSize call in the loop can reuse the memory.
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), 8192);
    // The fixed seed gives the same hits and velocities on every run, so a failure can be
    // repeated.
    juce::Random random (17);

    for (int done = 0; done < total;)
    {
        const auto size = nextBlockSize();
        juce::MidiBuffer midi;
        // The size test comes first because nextInt needs a positive bound when it places the
        // hits. Later blocks have a one in twenty chance of hits; the notes run from 48 to 59, one
        // per part, with velocities from 0.2 up to 1.0. No note-offs are sent.
        if (size > 0 && (done == 0 || random.nextInt (20) == 0))
            for (int part = 0; part < 12; ++part)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + part, 0.2f + 0.8f * random.nextFloat()), random.nextInt (size));

        if (beforeEachBlock)
            beforeEachBlock();

        buffer.setSize (instance.getTotalNumOutputChannels(), size, false, false, true);
        buffer.clear();
        instance.processBlock (buffer, midi);
        if (! check.check (buffer, size))
            return;
        // An empty block counts as one sample, so the loop ends even if nextBlockSize keeps
        // returning 0.
        done += juce::jmax (size, 1);
    }
}

// A JUCE-built VST3 adds hidden parameters through which hosts deliver MIDI
// controllers, and a bypass parameter; the instrument's own are the others.
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    // Keeps the host's order, so positions in the result can be compared with fixed indices. The
    // pointers still belong to the instance and must not outlive it.
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* p : instance.getParameters())
    {
        const auto name = p->getName (100);
        if (! name.startsWith ("MIDI CC ") && ! p->isMetaParameter() && p != instance.getBypassParameter())
            own.add (p);
    }
    return own;
}
}

TEST (Vst3Module, DescribesItselfAsTheInstrument)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    const auto& d = plugin.description;

    EXPECT_EQ (d.name, "Velmorin");
    EXPECT_EQ (d.manufacturerName, "Norvak_Sonics");
    EXPECT_EQ (d.version, "1.5.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;
    EXPECT_EQ (d.numInputChannels, 0);

    auto& instance = *plugin.instance;
    EXPECT_TRUE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getBusCount (true), 0);
    // Fatal, because the bus lookups below dereference what getBus returns for indices 0 and 11.
    ASSERT_EQ (instance.getBusCount (false), 16);
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "MAIN");
    EXPECT_EQ (instance.getBus (false, 11)->getName(), "B");
}

TEST (Vst3Module, ExposesTheParametersInOrder)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);

    const auto params = ownParameters (*plugin.instance);
    // Fatal, because the fixed indices below rely on it. Each part takes 46 parameters: C has 0 to
    // 45, C# starts at 46, and twelve parts end at 12 * 46 = 552, where the parameters outside the
    // parts begin.
    ASSERT_EQ (params.size(), 578);
    EXPECT_EQ (params[0]->getName (100), "C Carrier Frequency");
    EXPECT_EQ (params[45]->getName (100), "C Mute");
    EXPECT_EQ (params[46]->getName (100), "C# Carrier Frequency");
    EXPECT_EQ (params[552]->getName (100), "Output Amplitude");
    EXPECT_EQ (params[553]->getName (100), "Polyphony");
    EXPECT_FALSE (params[553]->isAutomatable());
    EXPECT_EQ (params[3]->getCurrentValueAsText(), "C2");

    // The sequencer's, appended: no earlier index moved.
    EXPECT_EQ (params[554]->getName (100), "Sequencer");
    EXPECT_EQ (params[555]->getName (100), "Pattern");
    EXPECT_EQ (params[559]->getName (100), "Tempo");
    EXPECT_TRUE (params[559]->isAutomatable());
    EXPECT_EQ (params[560]->getName (100), "Fill");
    EXPECT_TRUE (params[560]->isAutomatable());
    EXPECT_EQ (params[561]->getName (100), "Morph");
    EXPECT_EQ (params[562]->getName (100), "Chain");
    EXPECT_EQ (params[563]->getName (100), "Pattern Select");
    EXPECT_EQ (params[563]->getCurrentValueAsText(), "OFF");
    EXPECT_EQ (params[564]->getName (100), "Switch");
    EXPECT_EQ (params[565]->getName (100), "Auto Fill");
    EXPECT_TRUE (params[565]->isAutomatable());

    // The choke groups, last.
    EXPECT_EQ (params[numParameters - numChokeGroupParameters]->getName (100), "C Choke");
    EXPECT_EQ (params[numParameters - 1]->getName (100), "B Choke");
}

TEST (Vst3Module, PlaysANoteAudiblyAndFinitely)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;

    // The buses are enabled before preparing, since the layout has to be settled by then. It also
    // decides the channel count used for the buffers below.
    instance.enableAllBuses();
    instance.prepareToPlay (48000.0, 512);

    float peak = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), 512);
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (3, 60, 1.0f), 10);
        // The note starts at sample 10 of the first block and ends at the start of the second, 502
        // samples later. The remaining blocks let it ring out, about 1.07 s in total.
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOff (3, 60), 0);

        instance.processBlock (buffer, midi);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto y = buffer.getSample (c, i);
                ASSERT_TRUE (std::isfinite (y));
                peak = std::max (peak, std::abs (y));
            }
    }

    instance.releaseResources();
    EXPECT_GT (peak, 0.05f);
    EXPECT_LT (peak, 1.2f);
}

TEST (Vst3Module, ItsSequencerFollowsTheHostsTransport)
{
    // The host's transport reaches the sequencer through the VST3 process
    // context: silent while stopped, the start-up kit's pattern A while playing.
    struct Transport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    } transport;

    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    // Index 554 is the position checked in ExposesTheParametersInOrder; a parameter inserted
    // before it would make this line switch something else.
    ownParameters (instance)[554]->setValueNotifyingHost (1.0f); // Sequencer ON
    instance.setPlayHead (&transport);
    instance.prepareToPlay (48000.0, 480);

    const auto peakOver = [&] (int blocks, bool playing)
    {
        float peak = 0.0f;
        juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), 480);
        for (int block = 0; block < blocks; ++block)
        {
            transport.info.setIsPlaying (playing);
            transport.info.setBpm (120.0);
            // At 120 BPM and 48000 Hz a quarter note lasts 24000 samples, so block 50 starts at 50
            // * 480 / 24000 = 1.0. The position advances in the stopped run too, so only the
            // playing flag and the run's length differ between the two.
            transport.info.setPpqPosition (block * 480 / 24000.0);
            juce::MidiBuffer midi;
            buffer.clear();
            instance.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, 0, 480));
        }
        return peak;
    };

    // The stopped run comes first, while no earlier hit can still be ringing, so exact silence can
    // be demanded.
    EXPECT_EQ (peakOver (100, false), 0.0f);
    EXPECT_GT (peakOver (200, true), 0.05f);
    // The instance holds only a pointer to the play head, so it is detached before the test ends.
    instance.setPlayHead (nullptr);
    instance.releaseResources();
}

TEST (Vst3Module, OpensItsWindowWhileAudioRuns)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    instance.enableAllBuses();
    instance.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), 256);
        for (int i = 0; ! stop.load(); ++i)
        {
            juce::MidiBuffer midi;
            // A hit every 16 blocks. As i is then a multiple of 16, i % 12 goes 0, 4, 8 and round
            // again, giving notes 48, 52 and 56.
            if (i % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + i % 12, 1.0f), 0);
            instance.processBlock (buffer, midi);
        }
    });

    ASSERT_TRUE (instance.hasEditor());
    // Each round destroys the hosted editor before the next one opens, so reopening is tested as
    // well, all while the other thread keeps rendering.
    for (int round = 0; round < 3; ++round)
    {
        HostedEditor hosted (instance);
        EXPECT_NE (hosted.editor, nullptr);
        testing_helpers::runMessageLoop (300);

        if (hosted.editor != nullptr)
        {
            EXPECT_EQ (hosted.editor->getWidth(), 860);
            EXPECT_EQ (hosted.editor->getHeight(), 630);
        }
    }

    // The thread is joined before the resources are released, so no processBlock call can still be
    // running at that point.
    stop = true;
    audio.join();
    instance.releaseResources();
}

TEST (Vst3Module, APadClickedInItsWindowSoundsInItsOutput)
{
    const auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    instance.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<float> peak { 0.0f };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), 256);
        while (! stop.load())
        {
            juce::MidiBuffer midi;
            instance.processBlock (buffer, midi);
            // Reading and then storing is enough here, because this thread is the only writer; the
            // test thread just reads the peak.
            peak = std::max (peak.load(), buffer.getMagnitude (0, 256));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    {
        HostedEditor hosted (instance);
        testing_helpers::runMessageLoop (500);
        // Silence up to this point ties any later sound to the click.
        EXPECT_EQ (peak.load(), 0.0f);

        // A real click, through the X server, on part C's pad at the foot of its strip.
        auto* display = XOpenDisplay (nullptr);
        // Not fatal on purpose: returning here would destroy a thread that has not been joined,
        // which ends the whole program.
        EXPECT_NE (display, nullptr);
        if (hosted.editor != nullptr && display != nullptr)
        {
            // The point lies in the editor's own coordinates, (39, 486), and is turned into a
            // screen position because the X server moves the real pointer. A change to the
            // editor's layout has to be followed here.
            const auto pad = hosted.editor->localPointToGlobal (juce::Point<int> (4 + 35, 320 + 166));
            XTestFakeMotionEvent (display, -1, pad.x, pad.y, 0);
            XTestFakeButtonEvent (display, 1, True, 0);
            // The release is delayed by 20 ms, so the button is held for a moment.
            XTestFakeButtonEvent (display, 1, False, 20);
            // Xlib buffers requests, so without the flush the click might not reach the server
            // before the wait begins.
            XFlush (display);
            testing_helpers::runMessageLoopUntil (3000, [&] { return peak.load() > 0.01f; });
        }
        if (display != nullptr)
            XCloseDisplay (display);
        EXPECT_GT (peak.load(), 0.01f);
    }

    stop = true;
    audio.join();
    instance.releaseResources();
}

TEST (Vst3Matrix, EverySampleRateAndBlockSize)
{
    auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;

    for (const auto rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (const auto block : { 1, 17, 32, 64, 250, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block) + " samples");
            // Sets the rate that play reads back through getSampleRate, ahead of preparing with
            // the same values.
            instance.setRateAndBufferSizeDetails (rate, block);
            instance.prepareToPlay (rate, block);
            OutputCheck check;
            // Single-sample blocks need one call per sample, so they play for less time: at 192000
            // Hz that is 9600 calls instead of 38400.
            play (instance, block == 1 ? 0.05 : 0.2, [block] { return block; }, check);
            EXPECT_GT (check.peak, 0.01f);
            instance.releaseResources();
        }
    }
}

TEST (Vst3Matrix, VaryingAndEmptyBlocks)
{
    auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    instance.prepareToPlay (48000.0, 1024);

    juce::Random random (3);
    OutputCheck check;
    // About one block in five is empty, and the others hold 1 to 1024 samples, never more than the
    // instance was prepared for.
    play (instance, 1.0, [&] { return random.nextInt (5) == 0 ? 0 : 1 + random.nextInt (1024); }, check);
    EXPECT_GT (check.peak, 0.01f);
}

TEST (Vst3Matrix, RepeatedPrepareAndReleaseWithRateChanges)
{
    auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    OutputCheck check;

    for (int cycle = 0; cycle < 12; ++cycle)
    {
        // The rates run 44100, 44100, 96000 and repeat, so both an unchanged and a changed rate
        // follow a release.
        const auto rate = cycle % 3 == 2 ? 96000.0 : 44100.0; // also the same rate twice in a row
        instance.setRateAndBufferSizeDetails (rate, 256);
        instance.prepareToPlay (rate, 256);
        play (instance, 0.05, [] { return 256; }, check);
        instance.releaseResources();
    }
    EXPECT_GT (check.peak, 0.01f);
}

TEST (Vst3Matrix, BusLayoutsSwitchedOnAndOff)
{
    auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    const auto defaultLayout = instance.getBusesLayout();

    // Multi-out on, so that the part buses carry sound.
    const juce::String multiOut = "<Velmorin><multiOutState multiOutState=\"1\"/></Velmorin>";
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (multiOut), state);

    // Both start as copies of the default, so everything but the output buses stays as the plug-in
    // declared it.
    auto allBuses = defaultLayout, mainOnly = defaultLayout;
    for (int bus = 0; bus < allBuses.outputBuses.size(); ++bus)
    {
        allBuses.outputBuses.getReference (bus) = juce::AudioChannelSet::stereo();
        mainOnly.outputBuses.getReference (bus) = bus == 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    }

    struct Case { const char* name; juce::AudioProcessor::BusesLayout layout; int channels; };
    // Sixteen stereo buses make 32 channels and the main bus alone makes 2. Each case releases the
    // instance before the next layout is set, and the default comes last, so the test also returns
    // to it.
    for (const auto& c : { Case { "all buses", allBuses, 32 }, Case { "main only", mainOnly, 2 }, Case { "default", defaultLayout, 24 } })
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (instance.setBusesLayout (c.layout));
        EXPECT_EQ (instance.getTotalNumOutputChannels(), c.channels);
        instance.prepareToPlay (48000.0, 512);
        instance.setStateInformation (state.getData(), (int) state.getSize());
        OutputCheck check;
        play (instance, 0.3, [] { return 512; }, check);
        EXPECT_GT (check.peak, 0.01f);
        instance.releaseResources();
    }
}

TEST (Vst3Matrix, EveryParameterRandomEvery32SamplesWhileNotesPlay)
{
    auto plugin = loadVelmorin();
    ASSERT_NE (plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    instance.prepareToPlay (48000.0, 32);

    const auto params = ownParameters (instance);
    juce::Random random (9);
    OutputCheck check;
    // One second is 1500 blocks of 32 samples, each preceded by new values for every parameter in
    // the list. No peak is expected, since random values may also mute parts or turn the output
    // down; only the checks on each sample count.
    play (instance, 1.0, [] { return 32; }, check, [&]
    {
        for (auto* p : params)
            p->setValue (random.nextFloat());
    });
}

TEST (Vst3Matrix, StateMovesBetweenInstancesByteForByte)
{
    auto first = loadVelmorin();
    auto second = loadVelmorin();
    ASSERT_NE (first.instance, nullptr);
    ASSERT_NE (second.instance, nullptr);

    juce::Random random (4);
    for (auto* p : ownParameters (*first.instance))
        p->setValue (random.nextFloat());

    juce::MemoryBlock saved, resaved;
    first.instance->getStateInformation (saved);
    second.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    second.instance->getStateInformation (resaved);

    // Two empty states would also be equal, so the size is checked before the comparison can mean
    // anything.
    EXPECT_GT (saved.getSize(), 10000u);
    EXPECT_EQ (resaved, saved);

    // The restored instance really took the values: it differs from a fresh one.
    auto fresh = loadVelmorin();
    ASSERT_NE (fresh.instance, nullptr);
    juce::MemoryBlock freshState;
    fresh.instance->getStateInformation (freshState);
    EXPECT_NE (freshState, saved);
}
