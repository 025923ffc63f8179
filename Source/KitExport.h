#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class VelmorinAudioProcessor;

// A kit written out for samplers: for each part three velocity layers (40, 80
// and 127) of four hits each, drawn with the part's own per-hit variation, as
// 24-bit stereo WAV files, and an SFZ file that maps them to MIDI notes 36 to
// 47, where a part in a choke group (or every part, with one voice) is cut by
// the group's next hit as in the instrument. It renders an engine of its own,
// set from a saved host state, so that the instrument playing live is never
// touched.
namespace KitExport
{
    struct Settings
    {
        double sampleRate = 48000.0;
        juce::int64 seed = 0;
    };

    // Returns false to cancel; `done` goes from 0 to 1.
    using Progress = std::function<bool (double done)>;

    // Message thread: the engine for an export, set from a saved host state,
    // with every part heard (no mute or solo) and seeded.
    std::unique_ptr<VelmorinAudioProcessor> makeEngine (const juce::MemoryBlock& hostState, const Settings&);

    // Any one thread: renders with the engine and writes "<parent>/<kit name>/"
    // (" 2", " 3", ... appended when that exists) into `written`. Nothing is
    // left behind when it fails or is cancelled: the folder is written under a
    // temporary name and renamed when complete.
    juce::Result write (VelmorinAudioProcessor& engine, const juce::File& parent, const Settings&,
                        const Progress&, juce::File& written);

    // One hit of the part from the engine at this velocity, until it has died
    // away (trimmed as below), as every file of the export holds.
    juce::AudioBuffer<float> renderHit (VelmorinAudioProcessor& engine, int part, int velocity, double sampleRate);

    // 24-bit stereo WAV.
    juce::Result writeWav (const juce::File&, const juce::AudioBuffer<float>&, double sampleRate);

    // Ends a rendered hit where it has fallen below -90 dBFS for good, with a
    // 5 ms fade to zero, and never after 10 seconds.
    void trimHit (juce::AudioBuffer<float>& hit, double sampleRate);

    constexpr int velocities[] = { 40, 80, 127 };
    constexpr int roundRobins = 4;
    constexpr int firstNote = 36;
    constexpr double maxHitSeconds = 10.0;
}
