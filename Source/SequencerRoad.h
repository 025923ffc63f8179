#pragma once

#include "ParameterLayout.h"
#include "sequencer/PatternPicks.h"
#include "sequencer/StepSequencer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

// The sequencer's part of a block: its parameters and the host's transport
// read, the pattern-pick notes taken out of the block's MIDI, and the
// sequencer's hits merged with the notes that play parts, so that they all
// take the one road of MIDI notes.
class SequencerRoad
{
public:
    SequencerRoad (juce::AudioProcessorValueTreeState&, StepSequencer&, const PatternBank&);

    void prepare (double sampleRate);

    // Audio thread: the notes the synthesiser plays in the block.
    const juce::MidiBuffer& process (juce::AudioPlayHead*, const juce::MidiBuffer& midi, int numSamples) noexcept;

    // Any thread: the sequencer's parameters as they are now.
    StepSequencer::Settings settings() const noexcept;

    // Any thread: the tempo the host gave with the last block, if it gave one.
    std::optional<double> getHostTempo() const noexcept;

private:
    StepSequencer::Transport readTransport (juce::AudioPlayHead*) noexcept;

    StepSequencer& sequencer;
    const PatternBank& patterns;
    std::array<std::atomic<float>*, numSequencerParameters> values {};
    std::atomic<double> hostTempo { 0.0 }; // 0: the last block came without one

    // Sized in prepare: the sequencer's hits of a block, the block's MIDI
    // without its pattern picks, and the notes with the hits merged in.
    PatternPicks picks;
    juce::MidiBuffer hits, notesWithoutPicks, notesWithHits;
};
