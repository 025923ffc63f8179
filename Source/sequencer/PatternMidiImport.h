#pragma once

#include "PatternBank.h"
#include "StepSequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// A standard MIDI file read into a pattern, the way back of PatternMidiFile:
// type 0 or 1, any division. Every note-on plays the part of its pitch class,
// at the step nearest to it at the kit's step rate with the swing taken out;
// what is left over is the step's nudge, its velocity the step's (127 an
// accent), and several hits of a part inside one step that step's fill. The
// pattern is as long as the file, in whole bars of 4/4, at most 32 steps.
//
// A stranger's file is untrusted: it is checked whole before anything is read
// from it, and one that is too large, cut short or malformed is refused whole.
namespace PatternMidiImport
{
    constexpr juce::int64 maxFileBytes = 1024 * 1024;

    struct Result
    {
        std::optional<PatternBank::Pattern> pattern; // nothing: the file gives nothing to import
        juce::String message;                        // why not, or what a musician should know of the import
    };

    // The kit's step rate, swing and fill rate place the hits; the notes on
    // `settings.selectChannel`, when it names one, pick patterns and are left out.
    Result read (const void* data, size_t size, const StepSequencer::Settings& settings);
    Result readFile (const juce::File&, const StepSequencer::Settings& settings);
}
