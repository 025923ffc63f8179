#pragma once

#include "PatternBank.h"
#include "StepSequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// A pattern as a standard MIDI file that any DAW or sampler plays: type 0,
// 960 ticks per quarter, the tempo in the file, one short note per hit on
// notes 36 to 47 with the step's velocity. Steps are placed as the sequencer
// plays them, with the settings' rate, swing, fills and Fill switch, from the
// song start: chance drawn, conditions evaluated, velocities and nudges applied.
namespace PatternMidiFile
{
    constexpr int ticksPerQuarter = 960;

    // `quarters` of the pattern played from its first step. With a seed, the
    // chance draws are those of a sequencer seeded with it; without, fresh.
    juce::MidiFile make (const PatternBank::Pattern&, const StepSequencer::Settings&, double bpm, double quarters,
                         std::optional<juce::int64> seed = std::nullopt);

    // `quarters` of the bank's chain played from its first entry, over again
    // after its last. With a channel, each entry's start also has the note on
    // that channel that picks its pattern, so that the file played into an
    // instance whose Pattern Select listens there plays the same song.
    juce::MidiFile makeSong (const PatternBank&, const StepSequencer::Settings&, double bpm, double quarters,
                             std::optional<juce::int64> seed = std::nullopt, std::optional<int> selectChannel = std::nullopt);

    // The quarters the chain lasts once through, with the bank's pattern
    // lengths, at a step rate.
    double chainQuarters (const PatternBank&, const PatternChain::Entries&, int rateIndex);

    // The fewest bars of 4/4 after which every row and every A:B condition of
    // the pattern start over together, at a step rate; a large number for
    // cycles far beyond what a file would hold.
    juce::int64 barsUntilRepeat (const PatternBank::Pattern&, int rateIndex);

    // Writes the file whole or not at all.
    juce::Result write (const juce::MidiFile&, const juce::File&);
}
