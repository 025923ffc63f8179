#pragma once

#include "PatternBank.h"

#include <juce_core/juce_core.h>

// The whole-pattern edits of the pattern view's EDIT menu, on plain copies.
namespace PatternTransforms
{
using Pattern = PatternBank::Pattern;

// Every part's steps, with all their values, move one step earlier (later)
// within the row's length (the pattern's, unless the row has its own); the
// step pushed off one end comes back at the other. Steps beyond stay put.
Pattern shiftedLeft (Pattern);
Pattern shiftedRight (Pattern);

// Steps 1 to 16, with all their values, copied to 17 to 32, and the length
// 32. Rows of their own length keep it.
Pattern doubled (Pattern);

// A new pattern of the given length that sounds like music: each part plays
// by the category its sound's name starts with (KICK mostly on the beats, SNR
// on the backbeat, HAT densely, PERC, FX and SYNTH sparsely), with a few
// accents and fills.
Pattern randomised (int length, const juce::StringArray& soundNames, juce::Random&);
}
