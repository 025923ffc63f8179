// A JACK client for the standalone app's test: sends MIDI into the app,
// drives the transport as its timebase master and records the app's ports,
// then reports where the recorded sound starts. Frames are the server's own
// (or the transport's), so timing is measured, not guessed. Before a hit a
// part's output is exactly silent, so where a part first sounds is where its
// first hit fell, to the sample (plus its sound's own first silent samples).
//
//   jack_probe note <note> <port>...
//       one note-on into Velmorin:midi_in; for each port "<port> delay <frames> peak <peak>",
//       the delay from the note to the port's first sound (or "none")
//   jack_probe play <seconds> <pattern.mid> <port C> ... <port B>
//       "recording" once it records; then, of the pattern the app plays from its own clock,
//       one port per part, for each part that sounds "part <p> late <frames>": how much
//       later it first sounds than the last hit of its own at or before then (the hits from
//       the MIDI file the render tool writes for the pattern; one left out by the part's
//       trigger probability is passed over), the pattern placed where most parts start
//       within a millisecond of a hit
//   jack_probe silence <port>...
//       "silent after <ms>": how long until the ports fall silent (-1: not within ten seconds)
//   jack_probe transport <pattern.mid> <port C> ... <port B>
//       timebase master at 100 BPM in 4/4: plays from bar 1, stops, plays from bar 3 once all
//       is silent; the same "part" lines for each run, the pattern starting with bar 1 and
//       bar 3, "silent after <ms>" once the outputs fall silent after stopping, and
//       "sound-while-stopped" if anything sounds in the second after that

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double bpm = 100.0;
constexpr double ticksPerBeat = 1920.0;
constexpr int beatsPerBar = 4;

jack_client_t* client = nullptr;
// The note goes out from a client of its own, so that the app plays between
// sending and recording in the same cycle rather than a cycle later.
jack_client_t* sender = nullptr;
jack_port_t* midiOut = nullptr;
std::vector<jack_port_t*> inputs;
jack_nframes_t rate = 48000;

// Recorded samples per input, indexed by server frame since recording began
// (or by transport frame while following the transport).
std::vector<std::vector<float>> recorded;
std::atomic<bool> followTransport { false };
std::atomic<jack_nframes_t> recordStart { 0 };
std::atomic<bool> recording { false };

std::atomic<int> noteToSend { -1 };
constexpr jack_nframes_t noteOffset = 100; // within the cycle
std::atomic<jack_nframes_t> noteSentAt { 0 };

void sleepSeconds (double seconds) { std::this_thread::sleep_for (std::chrono::duration<double> (seconds)); }

int send (jack_nframes_t numFrames, void*)
{
    auto* buffer = jack_port_get_buffer (midiOut, numFrames);
    jack_midi_clear_buffer (buffer);
    const auto note = noteToSend.exchange (-1);
    if (note >= 0)
    {
        const unsigned char on[] = { 0x90, (unsigned char) note, 127 };
        jack_midi_event_write (buffer, noteOffset, on, sizeof on);
        noteSentAt = jack_last_frame_time (sender) + noteOffset;
    }
    return 0;
}

int process (jack_nframes_t numFrames, void*)
{
    const auto cycleStart = jack_last_frame_time (client);

    if (! recording)
        return 0;

    jack_position_t position {};
    const auto state = jack_transport_query (client, &position);
    const auto isRolling = state == JackTransportRolling;
    const auto first = followTransport ? (long long) position.frame : (long long) cycleStart - (long long) recordStart;
    if (followTransport && ! isRolling)
        return 0;

    for (size_t port = 0; port < inputs.size(); ++port)
    {
        const auto* samples = static_cast<const float*> (jack_port_get_buffer (inputs[port], numFrames));
        auto& to = recorded[port];
        for (jack_nframes_t i = 0; i < numFrames; ++i)
            if (first + i >= 0 && first + i < (long long) to.size())
                to[(size_t) (first + i)] = samples[i];
    }
    return 0;
}

void timebase (jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void*)
{
    const auto beats = (double) position->frame / rate * bpm / 60.0;
    const auto wholeBeats = (long long) std::floor (beats);
    position->valid = JackPositionBBT;
    position->bar = (int32_t) (wholeBeats / beatsPerBar) + 1;
    position->beat = (int32_t) (wholeBeats % beatsPerBar) + 1;
    position->tick = (int32_t) ((beats - (double) wholeBeats) * ticksPerBeat);
    position->bar_start_tick = (double) (position->bar - 1) * beatsPerBar * ticksPerBeat;
    position->beats_per_bar = (float) beatsPerBar;
    position->beat_type = 4.0f;
    position->ticks_per_beat = ticksPerBeat;
    position->beats_per_minute = bpm;
}

// The hits of one pass of a pattern, read from the MIDI file the app writes
// for it (one track, a tempo, notes, the end of the pass), in frames.
struct Pattern
{
    std::vector<long long> hits;
    std::vector<int> parts;
    long long length = 0;
};

Pattern readPattern (const char* path)
{
    std::vector<unsigned char> bytes;
    if (auto* file = std::fopen (path, "rb"))
    {
        for (int c; (c = std::fgetc (file)) != EOF;)
            bytes.push_back ((unsigned char) c);
        std::fclose (file);
    }
    size_t at = 0;
    const auto byte = [&] { return at < bytes.size() ? bytes[at++] : 0; };
    const auto number = [&] (int size) { long long n = 0; while (size-- > 0) n = n * 256 + byte(); return n; };
    const auto variable = [&] { long long n = 0; for (int b = 0x80; b & 0x80;) { b = byte(); n = n * 128 + (b & 0x7f); } return n; };

    if (bytes.size() < 22 || std::memcmp (bytes.data(), "MThd", 4) != 0)
    {
        std::fprintf (stderr, "not a MIDI file: %s\n", path);
        std::exit (2);
    }
    at = 12;
    const auto ticksPerQuarter = (double) number (2);
    at = 14;
    while (at + 8 <= bytes.size() && std::memcmp (bytes.data() + at, "MTrk", 4) != 0)
        at += 8 + (size_t) (bytes[at + 4] << 24 | bytes[at + 5] << 16 | bytes[at + 6] << 8 | bytes[at + 7]);
    at += 8;

    double secondsPerQuarter = 0.5;
    std::vector<long long> noteTicks;
    std::vector<int> noteParts;
    long long tick = 0, endTick = 0;
    for (int status = 0; at < bytes.size();)
    {
        tick += variable();
        if (bytes[at] & 0x80)
            status = byte();
        if (status == 0xff)
        {
            const auto type = byte();
            const auto size = (size_t) variable();
            if (type == 0x51)
                secondsPerQuarter = (double) number (3) / 1.0e6;
            else
                at += size;
            if (type == 0x2f)
            {
                endTick = tick;
                break;
            }
        }
        else if (status == 0xf0 || status == 0xf7)
            at += (size_t) variable();
        else
        {
            const auto first = byte();
            const auto second = (status & 0xe0) == 0xc0 ? 0 : byte();
            if ((status & 0xf0) == 0x90 && second > 0)
            {
                noteTicks.push_back (tick);
                noteParts.push_back (first % 12);
            }
        }
    }

    const auto framesPerTick = secondsPerQuarter * rate / ticksPerQuarter;
    Pattern pattern;
    for (auto t : noteTicks)
        pattern.hits.push_back (std::llround ((double) t * framesPerTick));
    pattern.parts = noteParts;
    pattern.length = std::llround ((double) endTick * framesPerTick);
    return pattern;
}

// Where each recorded port first sounds, in recorded frames (-1: silent).
std::vector<long long> firstSounds()
{
    std::vector<long long> first;
    for (const auto& samples : recorded)
    {
        const auto sound = std::find_if (samples.begin(), samples.end(), [] (float s) { return s != 0.0f; });
        first.push_back (sound == samples.end() ? -1 : (long long) (sound - samples.begin()));
    }
    return first;
}

// How much later a part first sounds than the last hit of that part at or
// before it, the pattern repeating from `origin`; -1 if it sounds before any.
// A hit left out by the part's trigger probability is simply passed over.
long long lateness (const Pattern& pattern, size_t part, long long sound, long long origin)
{
    long long late = -1;
    for (size_t i = 0; i < pattern.hits.size(); ++i)
    {
        if ((size_t) pattern.parts[i] != part)
            continue;
        for (auto hit = origin + pattern.hits[i]; hit <= sound; hit += pattern.length)
            if (late < 0 || sound - hit < late)
                late = sound - hit;
    }
    return late;
}

// "part <p> late <frames>" for each part that sounds ("late none": before
// any hit of its own).
void reportParts (const Pattern& pattern, long long origin)
{
    const auto sounds = firstSounds();
    for (size_t part = 0; part < sounds.size(); ++part)
        if (sounds[part] >= 0)
        {
            const auto late = lateness (pattern, part, sounds[part], origin);
            if (late < 0)
                std::printf ("part %zu late none\n", part);
            else
                std::printf ("part %zu late %lld\n", part, late);
        }
}

void clearRecording();
bool silent();

// Records from the server's frames a tenth of a second at a time until all is
// silent: how long that took in milliseconds, or -1 after ten seconds.
int waitForSilence();

void clearRecording()
{
    for (auto& samples : recorded)
        std::fill (samples.begin(), samples.end(), 0.0f);
}

bool silent()
{
    return std::all_of (recorded.begin(), recorded.end(), [] (const std::vector<float>& samples)
                        { return std::all_of (samples.begin(), samples.end(), [] (float s) { return s == 0.0f; }); });
}

void startRecording();

int waitForSilence()
{
    for (int tenths = 1; tenths <= 100; ++tenths)
    {
        clearRecording();
        startRecording();
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        recording = false;
        if (silent())
            return tenths * 100;
    }
    return -1;
}

void connectOrExit (const std::string& from, const std::string& to)
{
    if (jack_connect (client, from.c_str(), to.c_str()) != 0)
    {
        std::fprintf (stderr, "cannot connect %s to %s\n", from.c_str(), to.c_str());
        std::exit (2);
    }
}

void registerInputs (int argc, char** argv, int firstPort, double seconds)
{
    for (int i = firstPort; i < argc; ++i)
    {
        inputs.push_back (jack_port_register (client, ("in_" + std::to_string (i)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        recorded.emplace_back ((size_t) (seconds * rate), 0.0f);
    }
}

void connectInputs (int argc, char** argv, int firstPort)
{
    for (int i = firstPort; i < argc; ++i)
        connectOrExit (std::string ("Velmorin:") + argv[i], jack_port_name (inputs[(size_t) (i - firstPort)]));
}

void startRecording()
{
    recordStart = jack_frame_time (client);
    recording = true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];

    jack_status_t status {};
    client = jack_client_open ("velmorin-probe", JackNoStartServer, &status);
    if (client == nullptr)
        return 2;
    rate = jack_get_sample_rate (client);
    jack_set_process_callback (client, process, nullptr);

    if (mode == "note")
    {
        sender = jack_client_open ("velmorin-probe-send", JackNoStartServer, &status);
        if (sender == nullptr)
            return 2;
        midiOut = jack_port_register (sender, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (sender, send, nullptr);
        jack_activate (sender);
        registerInputs (argc, argv, 3, 2.0);
        jack_activate (client);
        connectOrExit (jack_port_name (midiOut), "Velmorin:midi_in");
        connectInputs (argc, argv, 3);
        sleepSeconds (0.3);
        startRecording();
        sleepSeconds (0.3);
        noteToSend = std::atoi (argv[2]);
        sleepSeconds (1.0);
        recording = false;

        const auto sent = (long long) noteSentAt.load() - (long long) recordStart.load();
        for (size_t port = 0; port < inputs.size(); ++port)
        {
            const auto& samples = recorded[port];
            const auto firstSound = std::find_if (samples.begin(), samples.end(), [] (float s) { return s != 0.0f; });
            float peak = 0.0f;
            for (auto s : samples)
                peak = std::max (peak, std::abs (s));
            if (firstSound == samples.end())
                std::printf ("%s delay none peak %.6f\n", argv[3 + port], peak);
            else
                std::printf ("%s delay %lld peak %.6f\n", argv[3 + port], (long long) (firstSound - samples.begin()) - sent, peak);
        }
        std::printf ("period %u\n", jack_get_buffer_size (client));
        jack_client_close (sender);
    }
    else if (mode == "play")
    {
        const auto seconds = std::atof (argv[2]);
        const auto pattern = readPattern (argv[3]);
        registerInputs (argc, argv, 4, seconds);
        jack_activate (client);
        connectInputs (argc, argv, 4);
        sleepSeconds (0.2);
        startRecording();
        std::printf ("recording\n");
        std::fflush (stdout);
        sleepSeconds (seconds);
        recording = false;

        // The pattern placed where most parts start within a millisecond of
        // a hit of their own, the earliest such place.
        const auto sounds = firstSounds();
        const auto onAHit = [&] (long long origin)
        {
            int parts = 0;
            for (size_t part = 0; part < sounds.size(); ++part)
                if (sounds[part] >= 0)
                    if (const auto late = lateness (pattern, part, sounds[part], origin); late >= 0 && late <= (long long) rate / 1000)
                        ++parts;
            return parts;
        };
        long long origin = 0;
        int most = -1;
        for (size_t part = 0; part < sounds.size(); ++part)
            for (size_t i = 0; i < pattern.hits.size(); ++i)
                if (sounds[part] >= 0 && (size_t) pattern.parts[i] == part)
                {
                    const auto candidate = sounds[part] - pattern.hits[i];
                    const auto parts = onAHit (candidate);
                    if (parts > most || (parts == most && candidate < origin))
                        most = parts, origin = candidate;
                }
        reportParts (pattern, origin);
    }
    else if (mode == "silence")
    {
        registerInputs (argc, argv, 2, 0.2);
        jack_activate (client);
        connectInputs (argc, argv, 2);
        std::printf ("silent after %d\n", waitForSilence());
    }
    else if (mode == "transport")
    {
        const auto framesPerBar = (long long) std::llround (beatsPerBar * 60.0 / bpm * rate);
        const auto pattern = readPattern (argv[2]);
        registerInputs (argc, argv, 3, 8.0);
        followTransport = true;
        jack_activate (client);
        connectInputs (argc, argv, 3);
        jack_transport_stop (client);
        if (jack_set_timebase_callback (client, 0, timebase, nullptr) != 0)
            return 2;
        followTransport = false;
        if (waitForSilence() < 0)
            return 2;
        followTransport = true;

        const auto play = [&] (long long from)
        {
            jack_transport_locate (client, (jack_nframes_t) from);
            sleepSeconds (0.3);
            clearRecording();
            recording = true;
            jack_transport_start (client);
            sleepSeconds (2.5);
            jack_transport_stop (client);
            sleepSeconds (0.1);
            recording = false;
            for (auto& samples : recorded) // only what was played from `from` on
                std::fill (samples.begin(), samples.begin() + std::min<long long> (from, (long long) samples.size()), 0.0f);
            reportParts (pattern, from);
        };

        play (0);

        // Stopped: the sounds ring out and nothing new starts.
        followTransport = false;
        std::printf ("silent after %d\n", waitForSilence());
        clearRecording();
        startRecording();
        sleepSeconds (1.0);
        recording = false;
        if (! silent())
            std::printf ("sound-while-stopped\n");

        followTransport = true;
        std::printf ("from-bar-3\n");
        play (2 * framesPerBar);
    }
    else
    {
        return 2;
    }

    jack_client_close (client);
    return 0;
}
