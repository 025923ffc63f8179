#pragma once

#include "PatternBank.h"
#include "StepSequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A pattern as a standard MIDI file that any DAW or sampler plays: type 0,
// 960 ticks per quarter, the tempo in the file, one short note per hit on
// notes 36 to 47 with the step's velocity. Steps are placed as the sequencer
// plays them, with the settings' rate, swing and fills, from the song start.
namespace PatternMidiFile
{
    constexpr int ticksPerQuarter = 960;

    // `quarters` of the pattern played from its first step.
    juce::MidiFile make (const PatternBank::Pattern&, const StepSequencer::Settings&, double bpm, double quarters);

    // Writes the file whole or not at all.
    juce::Result write (const juce::MidiFile&, const juce::File&);
}
