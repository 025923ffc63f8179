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
// Masks are hexadecimal, bit s for step s + 1.
namespace PatternStorage
{
    inline const juce::String tag { "PATTERNS" };

    std::unique_ptr<juce::XmlElement> toXml (const PatternBank&, juce::AudioProcessorValueTreeState&);

    // Replaces every pattern with the element's (missing ones empty) and sets
    // the settings it holds. A stranger's data is read with bounds: lengths
    // are clamped, masks cut to 32 steps, unknown patterns, parts, flags and
    // settings ignored.
    void read (const juce::XmlElement&, PatternBank&, juce::AudioProcessorValueTreeState&);
}
