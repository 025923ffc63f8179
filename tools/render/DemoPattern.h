#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few bars of a drum pattern that plays all twelve parts, with timestamps in
// seconds: kicks on C and C#, snares on D and D#, hats on E and F, percussion on
// F# and G, effects on G# and A, synths on A# and B.
juce::MidiMessageSequence makeDemoPattern();
