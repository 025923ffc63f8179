#pragma once

#include "OfflineRenderer.h"
#include "sequencer/PatternChain.h"

#include <functional>
#include <memory>
#include <optional>

// The sequencer of a kit rendered to WAV files as a DAW's transport would play
// it from the song start: one of its patterns, a chain of them or the kit's
// own chain. The render tool's --pattern, --chain and --song and the window's
// "EXPORT SONG AS AUDIO..." both go through here, so that the same seed, block
// size and state give the same files byte for byte.
namespace SongExport
{
    // What the sequencer plays: a pattern (0 to 11), a chain, or with `song`
    // the kit's own chain. Unset bars and tempo are the defaults below.
    struct Sequence
    {
        int pattern = -1;
        std::optional<PatternChain::Entries> chain;
        bool song = false;
        std::optional<int> bars;
        std::optional<double> bpm;
        bool fill = false;
        std::optional<int> autoFill;
    };

    // Sets the processor's sequencer to play the sequence, and the render's
    // transport to last for it: a chain its whole length once, a pattern four
    // bars, unless `bars` says. A song takes the kit's chain into `chain` and
    // the tempo defaults to the kit's Tempo, both written back.
    juce::Result play (VelmorinAudioProcessor&, Sequence&, OfflineRenderSettings&);

    // What the window exports: the kit's chain, or when that is empty this
    // pattern for the bars it plays before it starts over (at most 16).
    Sequence ofKit (const VelmorinAudioProcessor&, int shownPattern);

    // The files a render to `output` fills: that one, or with multi-out one
    // per part, "<name>_01_C.wav" to "<name>_12_B.wav" beside it.
    juce::Array<juce::File> filesFor (const juce::File& output, bool multiOut);

    // Returns false to cancel; `done` goes from 0 to 1.
    using Progress = std::function<bool (double done)>;

    // Writes the render into filesFor (output, multiOut) as 32-bit float WAV
    // files. Each is written under a temporary name first and all of them
    // replace their targets only once every one is complete, so that a
    // failure or a cancel leaves nothing of this export behind.
    juce::Result writeFiles (const juce::AudioBuffer<float>&, const juce::File& output, bool multiOut, double sampleRate,
                             const Progress& = nullptr);

    // Message thread: the engine for the window's export, set from a copy of
    // the instance's state as the render tool sets one from --state and
    // --seed, and set to play `sequence` with the state's routing.
    std::unique_ptr<VelmorinAudioProcessor> makeEngine (const juce::MemoryBlock& hostState, juce::int64 seed,
                                                        Sequence&, OfflineRenderSettings&);

    // Any one thread: renders the engine and writes "<folder>/<kit> song.wav"
    // (or one file per part) into `written`.
    juce::Result write (VelmorinAudioProcessor& engine, const OfflineRenderSettings&, const juce::File& folder,
                        const Progress&, juce::Array<juce::File>& written);
}
