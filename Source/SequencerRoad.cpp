/*
 * Turns one block's MIDI and host transport into the notes to play. Each call of process reads the
 * parameters, lifts out the pattern picks, runs the sequencer and merges its hits in, copying only
 * when there is something to remove or add. The tempo passes to other threads through an atomic.
 * prepare has to run first, as it gives the buffers their room.
 */
#include "SequencerRoad.h"

#include <cmath>

SequencerRoad::SequencerRoad (juce::AudioProcessorValueTreeState& parameters, StepSequencer& sequencerToRun,
                              const PatternBank& patternsToPlay)
    : sequencer (sequencerToRun), patterns (patternsToPlay)
{
    // The index here is the one settings() reads by, so the order of ParameterIds::sequencer must
    // match it.
    for (int i = 0; i < numSequencerParameters; ++i)
        values[(size_t) i] = parameters.getRawParameterValue (ParameterIds::sequencer[i]);
}

void SequencerRoad::prepare (double sampleRate)
{
    sequencer.prepare (sampleRate);

    // Room for far more hits than a block holds (twelve parts rolling eight
    // times a 1/32 step at 300 BPM make a few hundred per 8192 samples), and
    // for the host's own events beside them.
    hits.ensureSize (16 * 1024);
    notesWithoutPicks.ensureSize (64 * 1024);
    notesWithHits.ensureSize (64 * 1024);
}

const juce::MidiBuffer& SequencerRoad::process (juce::AudioPlayHead* host, const juce::MidiBuffer& midi, int numSamples) noexcept
{
    const auto now = settings();
    const auto* notes = &midi;
    // Cleared even when picking is off, because the sequencer is handed the picks in every block
    // and would otherwise get old ones again.
    picks.clear();
    if (now.selectChannel > 0 && picks.take (midi, now.selectChannel, notesWithoutPicks))
        notes = &notesWithoutPicks;

    hits.clear();
    sequencer.process (readTransport (host), now, patterns, numSamples, hits, &picks);
    if (hits.isEmpty())
        return *notes;

    // Added second, a hit lands after a host event on the same sample. The returned reference is
    // good only until the next call, which refills this buffer.
    notesWithHits.clear();
    notesWithHits.addEvents (*notes, 0, -1, 0);
    notesWithHits.addEvents (hits, 0, -1, 0);
    return notesWithHits;
}

StepSequencer::Transport SequencerRoad::readTransport (juce::AudioPlayHead* host) noexcept
{
    StepSequencer::Transport transport;
    if (host != nullptr)
    {
        if (const auto position = host->getPosition())
        {
            transport.playing = position->getIsPlaying();
            if (const auto ppq = position->getPpqPosition())
                transport.ppq = *ppq;
            if (const auto bpm = position->getBpm())
                transport.bpm = *bpm;
            // An empty or reversed loop is left out, as is one that is set but not running.
            if (const auto loop = position->getLoopPoints(); loop && position->getIsLooping() && loop->ppqEnd > loop->ppqStart)
                transport.loopEnd = loop->ppqEnd;
        }
    }
    hostTempo.store (transport.bpm.value_or (0.0), std::memory_order_relaxed);
    return transport;
}

std::optional<double> SequencerRoad::getHostTempo() const noexcept
{
    const auto bpm = hostTempo.load (std::memory_order_relaxed);
    // A tempo of zero, below zero, infinite or NaN counts as none.
    return std::isfinite (bpm) && bpm > 0.0 ? std::optional<double> (bpm) : std::nullopt;
}

StepSequencer::Settings SequencerRoad::settings() const noexcept
{
    const auto value = [this] (int index) { return values[(size_t) index]->load (std::memory_order_relaxed); };
    const auto choice = [&value] (int index) { return juce::roundToInt (value (index)); };
    StepSequencer::Settings settings;
    settings.on = value (0) > 0.5f;
    settings.pattern = choice (1);
    settings.rateIndex = choice (2);
    settings.swing = value (3);
    settings.fillRateIndex = choice (4);
    settings.tempo = value (5);
    settings.fill = value (6) > 0.5f;
    settings.chain = value (7) > 0.5f;
    // Limited before use, as are the two choices below ahead of their casts: a 7 for switchAt
    // becomes 2.
    settings.selectChannel = juce::jlimit (0, 16, choice (8));
    settings.switchAt = (StepSequencer::Settings::Switch) juce::jlimit (0, 2, choice (9));
    settings.autoFill = (StepSequencer::Settings::AutoFill) juce::jlimit (0, 5, choice (10));
    return settings;
}
