// The standalone app's own audio path: what a JACK cycle's MIDI and transport
// become for the processor, and the player that routes the parts to a
// device's outputs as a host routes buses.

#include "DummyJackServer.h"
#include "FakeAudioDevice.h"
#include "MessageLoop.h"
#include "TestHelpers.h"
#include "standalone/JackAudioDevice.h"
#include "standalone/StandalonePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_helpers;

namespace
{
TEST (JackCycle, OnlyWholeChannelMessagesWithinTheCycleAreTaken)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        uint32_t frame;
        bool taken;
        const char* what;
    };
    const Case cases[] = {
        { { 0x90, 36, 100 }, 10, true, "note on" },
        { { 0x80, 36, 0 }, 0, true, "note off" },
        { { 0xb3, 7, 64 }, 255, true, "controller on channel 4, last frame" },
        { { 0xc0, 5 }, 3, true, "program change" },
        { { 0xd0, 5 }, 3, true, "channel pressure" },
        { { 0x90, 36, 100 }, 256, false, "a frame past the cycle" },
        { { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 }, 0, false, "system exclusive" },
        { { 0xf8 }, 0, false, "clock" },
        { { 0xfa }, 0, false, "start" },
        { { 36, 100 }, 0, false, "running status" },
        { { 0x90, 36 }, 0, false, "a note cut short" },
        { { 0xc0, 5, 6 }, 0, false, "a program change too long" },
        { { 0x90, 0x80, 100 }, 0, false, "a status byte for data" },
        { {}, 0, false, "nothing" },
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        EXPECT_EQ (JackCycle::addChannelMessage (midi, 256, c.bytes.data(), c.bytes.size(), c.frame, 256), c.taken) << c.what;
        ASSERT_EQ (midi.getNumEvents(), c.taken ? 1 : 0) << c.what;
        if (c.taken)
        {
            const auto event = *midi.begin();
            EXPECT_EQ (event.samplePosition, (int) c.frame) << c.what;
            EXPECT_EQ (std::vector<unsigned char> (event.data, event.data + event.numBytes), c.bytes) << c.what;
        }
    }
}

TEST (JackCycle, AFullBufferDropsEventsRatherThanGrowing)
{
    juce::MidiBuffer midi;
    constexpr size_t room = 64;
    midi.ensureSize (room);
    const unsigned char note[] = { 0x90, 36, 100 };

    int taken = 0;
    for (uint32_t frame = 0; frame < 100; ++frame)
        taken += JackCycle::addChannelMessage (midi, room, note, sizeof note, frame, 256) ? 1 : 0;

    EXPECT_EQ (taken, (int) room / 9); // a 6-byte header and 3 bytes each
    EXPECT_EQ (midi.getNumEvents(), taken);
    EXPECT_LE (midi.data.size(), (int) room);
}

jack_position_t barBeatTick (int32_t bar, int32_t beat, int32_t tick, float beatsPerBar, float beatType, double bpm)
{
    jack_position_t position {};
    position.frame = 480000;
    position.valid = JackPositionBBT;
    position.bar = bar;
    position.beat = beat;
    position.tick = tick;
    position.ticks_per_beat = 1920.0;
    position.beats_per_bar = beatsPerBar;
    position.beat_type = beatType;
    position.beats_per_minute = bpm;
    return position;
}

TEST (JackCycle, TheTransportReadsAsAHostsPlayHead)
{
    // Rolling in 4/4: bar 3, beat 2 and a half.
    auto info = JackCycle::position (barBeatTick (3, 2, 960, 4.0f, 4.0f, 100.0), JackTransportRolling, 48000.0);
    EXPECT_TRUE (info.getIsPlaying());
    EXPECT_EQ (*info.getTimeInSamples(), 480000);
    EXPECT_DOUBLE_EQ (*info.getTimeInSeconds(), 10.0);
    EXPECT_DOUBLE_EQ (*info.getPpqPosition(), 9.5);
    EXPECT_DOUBLE_EQ (*info.getPpqPositionOfLastBarStart(), 8.0);
    EXPECT_DOUBLE_EQ (*info.getBpm(), 100.0);
    EXPECT_EQ (*info.getBarCount(), 2);
    EXPECT_EQ (info.getTimeSignature()->numerator, 4);
    EXPECT_EQ (info.getTimeSignature()->denominator, 4);

    // 6/8 counts eighths: 120 of them a minute are 60 quarters, and bar 2
    // starts after three quarters.
    info = JackCycle::position (barBeatTick (2, 4, 0, 6.0f, 8.0f, 120.0), JackTransportRolling, 48000.0);
    EXPECT_DOUBLE_EQ (*info.getBpm(), 60.0);
    EXPECT_DOUBLE_EQ (*info.getPpqPositionOfLastBarStart(), 3.0);
    EXPECT_DOUBLE_EQ (*info.getPpqPosition(), 4.5);

    // Starting (waiting for slow clients) is not yet playing.
    EXPECT_FALSE (JackCycle::position (barBeatTick (1, 1, 0, 4.0f, 4.0f, 100.0), JackTransportStarting, 48000.0).getIsPlaying());
}

TEST (JackCycle, WithoutBarBeatTickOnlyTheFrameIsKnown)
{
    auto noMaster = barBeatTick (3, 2, 960, 4.0f, 4.0f, 100.0);
    noMaster.valid = (jack_position_bits_t) 0;
    auto brokenMaster = barBeatTick (0, 0, 0, 0.0f, 0.0f, 0.0);

    for (const auto& position : { noMaster, brokenMaster })
    {
        const auto info = JackCycle::position (position, JackTransportRolling, 48000.0);
        EXPECT_TRUE (info.getIsPlaying());
        EXPECT_EQ (*info.getTimeInSamples(), 480000);
        EXPECT_FALSE (info.getPpqPosition().hasValue());
        EXPECT_FALSE (info.getBpm().hasValue());
    }
}

// Plays part D (note 38) through a device of `outputs` channels and returns
// each output's peak.
std::vector<float> peaksOfPartD (int outputs, bool multiOut)
{
    VelmorinAudioProcessor processor;
    processor.multiOutState = multiOut;
    StandalonePlayer player;
    player.setProcessor (&processor);
    FakeAudioDevice device (outputs);
    player.audioDeviceAboutToStart (&device);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), outputs);

    juce::AudioBuffer<float> out (outputs, 256);
    std::vector<float> peaks ((size_t) outputs, 0.0f);
    for (int block = 0; block < 40; ++block)
    {
        if (block == 0)
            player.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 38, 1.0f)
                                                          .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
        player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), outputs, 256, {});
        for (int channel = 0; channel < outputs; ++channel)
            peaks[(size_t) channel] = std::max (peaks[(size_t) channel], out.getMagnitude (channel, 0, 256));
    }
    player.audioDeviceStopped();
    return peaks;
}

TEST (StandalonePlayer, PartsGoToTheirOwnPairsOnlyWhenTheDeviceHasOne)
{
    // Multi-out on a device with a pair per part: D's pair (the third) alone sounds.
    const auto multi = peaksOfPartD (24, true);
    for (int channel = 0; channel < 24; ++channel)
        if (channel == 4 || channel == 5)
            EXPECT_GT (multi[(size_t) channel], 0.01f) << channel;
        else
            EXPECT_EQ (multi[(size_t) channel], 0.0f) << channel;

    // Main routing on the same device, and multi-out on a stereo device: the
    // mix comes out of the first pair.
    for (const auto& [outputs, multiOut] : { std::pair { 24, false }, std::pair { 2, true } })
    {
        const auto peaks = peaksOfPartD (outputs, multiOut);
        EXPECT_GT (peaks[0], 0.01f) << outputs;
        EXPECT_GT (peaks[1], 0.01f) << outputs;
        for (int channel = 2; channel < outputs; ++channel)
            EXPECT_EQ (peaks[(size_t) channel], 0.0f) << channel;
    }
}

TEST (StandalonePlayer, WithoutAProcessorOrPreparationItPlaysSilence)
{
    StandalonePlayer player;
    FakeAudioDevice device (2);
    juce::AudioBuffer<float> out (2, 256);

    out.applyGain (0.0f);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (out.getWritePointer (channel), 1.0f, 256);
    player.audioDeviceAboutToStart (&device);
    player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 256, {});
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    player.audioDeviceStopped();

    VelmorinAudioProcessor processor;
    player.setProcessor (&processor);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (out.getWritePointer (channel), 1.0f, 256);
    player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 256, {});
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
}
// The transport of a timebase master at 100 BPM in 4/4, rolling at `frame`.
jack_position_t rollingAt (jack_nframes_t frame)
{
    const auto beats = frame / 48000.0 * 100.0 / 60.0;
    const auto whole = (int32_t) beats;
    auto position = barBeatTick (whole / 4 + 1, whole % 4 + 1, (int32_t) ((beats - whole) * 1920.0), 4.0f, 4.0f, 100.0);
    position.frame = frame;
    return position;
}

struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

TEST (StandalonePlayer, PlaysJackMidiAndFollowsTheTransportToTheSampleAsAHostWould)
{
    // The same kit and seed played through the player, from a JACK device's
    // cycles, and by a host: the sequencer on, notes on part C mid-cycle.
    VelmorinAudioProcessor viaPlayer, byAHost;
    for (auto* processor : { &viaPlayer, &byAHost })
    {
        processor->seedRandomGenerators (7);
        setPlainValue (*processor, ParameterIds::sequencerOn, 1.0f);
    }
    StandalonePlayer player;
    player.setProcessor (&viaPlayer);
    FakeJackDevice device (2);
    player.audioDeviceAboutToStart (&device);
    FixedPlayHead host;
    byAHost.setPlayHead (&host);
    byAHost.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> played (2, 256), reference (byAHost.getTotalNumOutputChannels(), 256);
    float loudest = 0.0f;
    for (int cycle = 0; cycle < 400; ++cycle)
    {
        device.transport = JackCycle::position (rollingAt ((jack_nframes_t) cycle * 256), JackTransportRolling, 48000.0);
        host.info = device.transport;
        device.midi.clear();
        if (cycle % 50 == 3)
            device.midi.addEvent (juce::MidiMessage::noteOn (1, 36, 0.8f), 100);
        auto hostMidi = device.midi;

        player.audioDeviceIOCallbackWithContext (nullptr, 0, played.getArrayOfWritePointers(), 2, 256, {});
        byAHost.processBlock (reference, hostMidi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (played.getSample (channel, i), reference.getSample (channel, i)) << "cycle " << cycle << ", sample " << i;
        loudest = std::max (loudest, played.getMagnitude (0, 256));
    }
    EXPECT_GT (loudest, 0.1f);
    player.audioDeviceStopped();
}
// The client on a running server: started and stopped again and again while
// the server runs its cycles, and prepared anew when the server's period
// changes (ThreadSanitizer watches the handovers between the two threads).
TEST (JackClient, StartsStopsAndFollowsANewPeriodWhileTheServerRuns)
{
    if (! DummyJackServer::isInstalled())
        GTEST_SKIP() << "jackd is not installed";
    DummyJackServer jack;
    ASSERT_TRUE (jack.start());

    JackAudioDeviceType type;
    type.scanForDevices();
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", {}));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getOutputChannelNames().joinIntoString (" "),
               "C_L C_R C#_L C#_R D_L D_R D#_L D#_R E_L E_R F_L F_R F#_L F#_R G_L G_R G#_L G#_R A_L A_R A#_L A#_R B_L B_R");

    VelmorinAudioProcessor processor;
    StandalonePlayer player;
    player.setProcessor (&processor);
    ASSERT_EQ (device->open ({}, {}, 48000.0, 256), "");
    for (int round = 0; round < 5; ++round)
    {
        device->start (&player);
        EXPECT_EQ (processor.getBlockSize(), 256);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), 24);
        processor.playPart (round % 12);
        juce::Thread::sleep (50);
        device->stop();
    }

    device->start (&player);
    ASSERT_EQ (std::system ("jack_bufsize 512 > /dev/null"), 0);
    testing_helpers::runMessageLoopUntil (5000, [&] { return processor.getBlockSize() == 512; });
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ (processor.getBlockSize(), 512);
    device->stop();
    device->close();
}

// Plays through the app's player, and notes when each cycle starts and what
// the device reports, as the app's window hears it.
struct WatchedPlayer final : juce::AudioIODeviceCallback
{
    explicit WatchedPlayer (StandalonePlayer& playerToWatch) : player (playerToWatch) {}

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { player.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { player.audioDeviceStopped(); }
    void audioDeviceError (const juce::String& message) override { errors.add (message); }
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        cycleStart = std::chrono::steady_clock::now().time_since_epoch().count();
        ++cycles;
        player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
    }

    StandalonePlayer& player;
    std::atomic<std::chrono::steady_clock::rep> cycleStart { 0 };
    std::atomic<int> cycles { 0 };
    juce::StringArray errors; // message thread
};

// How many files and threads the process holds: what a client that is not
// freed leaves behind.
std::pair<int, int> filesAndThreads()
{
    const auto count = [] (const char* folder)
    { return (int) std::distance (std::filesystem::directory_iterator (folder), std::filesystem::directory_iterator()); };
    return { count ("/proc/self/fd"), count ("/proc/self/task") };
}

// Waits for a cycle to begin, then for `phase` (0 to 1) of a period after it.
void waitForPhaseOfACycle (const WatchedPlayer& watch, double phase)
{
    const auto seen = watch.cycles.load();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (watch.cycles.load() == seen && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    const std::chrono::steady_clock::time_point start { std::chrono::steady_clock::duration (watch.cycleStart.load()) };
    const auto until = start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (phase * 256.0 / 48000.0));
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

// The server stops under the open, playing client, at a different moment of
// its cycle each round, and the client is closed as the app closes it (libjack
// ends the client's thread by cancelling it, wherever that thread is). Every
// few rounds the device is also changed while the server runs. Notes arrive in
// two rounds of three, and the transport rolls in one of those. After each stop a new client
// on the restarted server plays.
TEST (JackClient, SurvivesTheServerStoppingAtAnyMomentOfItsCycle)
{
    if (! DummyJackServer::isInstalled())
        GTEST_SKIP() << "jackd is not installed";

    VelmorinAudioProcessor processor;
    processor.showMeters (true); // they tell whether the client plays
    StandalonePlayer player;
    player.setProcessor (&processor);
    WatchedPlayer watch (player);

    constexpr int rounds = 50;
    std::pair<int, int> heldAfterFirstRounds;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        DummyJackServer jack;
        ASSERT_TRUE (jack.start());
        JackAudioDeviceType type;
        type.scanForDevices();

        const auto openDevice = [&]
        {
            std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", {}));
            if (device == nullptr || device->open ({}, {}, 48000.0, 256).isNotEmpty())
                return std::unique_ptr<juce::AudioIODevice>();
            device->start (&watch);
            return device;
        };
        auto device = openDevice();
        ASSERT_NE (device, nullptr);

        DummyJackServer::Program notes;
        if (round % 3 != 0)
        {
            ASSERT_TRUE (notes.start ({ "jack_midiseq", "velmorin-notes", "4800", "0", "36", "1000", "2400", "38", "1000" }));
            for (int tries = 0; tries < 50 && std::system ("jack_connect velmorin-notes:out Velmorin:midi_in 2> /dev/null") != 0; ++tries)
                juce::Thread::sleep (20);
        }
        if (round % 3 == 2)
            std::system ("echo play | jack_transport > /dev/null 2>&1");

        // The device changes while the server runs: the old client is closed
        // in the middle of a cycle, a new one plays.
        if (round % 5 == 4)
        {
            waitForPhaseOfACycle (watch, 1.0 - (double) round / rounds);
            device.reset();
            device = openDevice();
            ASSERT_NE (device, nullptr);
        }

        const auto part = round % 12;
        processor.partLevels[(size_t) part] = 0.0f;
        processor.playPart (part);
        testing_helpers::runMessageLoopUntil (5000, [&] { return processor.partLevels[(size_t) part].load() > 0.0f; });
        ASSERT_GT (processor.partLevels[(size_t) part].load(), 0.0f) << "the client does not play";

        waitForPhaseOfACycle (watch, (double) round / rounds);
        ::kill (jack.server.pid, SIGTERM);
        testing_helpers::runMessageLoopUntil (10000, [&] { return ! watch.errors.isEmpty(); });
        EXPECT_EQ (watch.errors.joinIntoString ("|"), JackAudioDevice::serverStoppedMessage);
        watch.errors.clear();

        // As the app does: the dead device goes, and choosing it again makes a new one.
        device.reset();
        jack.server.end();

        if (round == 4)
            heldAfterFirstRounds = filesAndThreads();
    }

    // Nothing piles up from one server to the next.
    const auto held = filesAndThreads();
    EXPECT_LE (held.first, heldAfterFirstRounds.first) << "open files";
    EXPECT_LE (held.second, heldAfterFirstRounds.second) << "threads";
}
} // namespace
