#pragma once

#include "sequencer/PatternBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Patterns and the sequencer's settings as they are saved in host states and
// kit files: a "PATTERNS" element with a version, the step rate, swing, fill
// rate and tempo as attributes, and one "PATTERN" child per pattern that has
// steps, holding one "PART" child per part that has steps:
//   <PATTERNS version="1" rate="1/16" swing="50" fillRate="4" tempo="120">
//     <PATTERN name="A" length="16">
//       <PART index="0" trigger="00001111" accent="00000001" fill="0"/>
// Masks are hexadecimal, bit s for step s + 1. A row of its own length and the
// steps whose values are not the defaults make version 2:
//   <PATTERNS version="2" ...>
//     <PATTERN name="A" length="16">
//       <PART index="7" trigger="00000fff" accent="00000000" fill="00000800" length="12">
//         <STEP index="3" chance="40" condition="1:4" velocity="60" nudge="-3"/>
// (conditions: ALWAYS, A:B, FIRST, NOT FIRST, FILL, NOT FILL, PREV, NOT PREV).
// A chain with entries adds one element, in any version:
//     <CHAIN>
//       <ENTRY pattern="A" passes="4"/>
namespace PatternStorage
{
    inline const juce::String tag { "PATTERNS" };

    std::unique_ptr<juce::XmlElement> toXml (const PatternBank&, juce::AudioProcessorValueTreeState&);

    // Replaces every pattern with the element's (missing ones empty) and sets
    // the settings it holds. A stranger's data is read with bounds: lengths
    // and step values are clamped one by one, masks cut to 32 steps, unknown
    // patterns, parts, steps, flags, conditions and settings ignored. Chain
    // entries are read one by one: passes clamped to 1 to 16, an entry with
    // no pattern A to L or no number of passes dropped, entries past 64 too.
    void read (const juce::XmlElement&, PatternBank&, juce::AudioProcessorValueTreeState&);
}
