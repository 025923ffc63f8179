#pragma once

// The settings the processor's benchmarks play with. The busiest of them is
// also written as a state file (velmorin_bench --busy-state), so that the
// benchmark of the hosted VST3 times the same configuration.

#include "PluginProcessor.h"

namespace bench
{
void setPlain (VelmorinAudioProcessor& processor, const juce::String& id, float value);

// Every part held for two seconds, so that all sixteen voices keep sounding.
void holdEveryPart (VelmorinAudioProcessor& processor);

// On top of that, every costly feature on every part: FM, feedback, resonance,
// pitch sweep, and a cutoff that the pitch envelope sweeps at every hit.
void makeEveryPartBusy (VelmorinAudioProcessor& processor);

// Sounds B as busy and as long as A, in another place; a curved release
// leaves the straight-line shortcut of the envelopes between A and B.
void giveEveryPartAnotherB (VelmorinAudioProcessor& processor, bool curvedRelease);

// 16 busy voices (HIGH, every amp release at its maximum), every part on every
// 1/16 step of the sequencer, sounds B with the knob at 40 % and every other
// step at a morph of its own. The sequencer plays once a host's transport runs.
void makeBusiest (VelmorinAudioProcessor& processor);
}
