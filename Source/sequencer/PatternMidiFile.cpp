#include "PatternMidiFile.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace PatternMidiFile
{
namespace
{
// The sequencer itself places the hits: it plays the bank as a host at this
// tempo would hear it, one quarter a block.
juce::MidiMessageSequence play (const PatternBank& bank, const StepSequencer::Settings& settings, double bpm, double quarters,
                                std::optional<juce::int64> seed)
{
    StepSequencer sequencer;
    if (seed)
        sequencer.setSeed (*seed);
    const auto ticksPerSecond = ticksPerQuarter * bpm / 60.0;
    sequencer.prepare (ticksPerSecond); // a sample is a tick
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / bpm)), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    const auto totalTicks = (int) std::lround (quarters * ticksPerQuarter);
    const auto noteTicks = juce::jmax (1, (int) std::lround (StepSequencer::quartersPerStep (settings.rateIndex) * ticksPerQuarter
                                                             / (2.0 * StepSequencer::fillHits (settings.fillRateIndex))));
    juce::MidiBuffer hits;
    for (int start = 0; start < totalTicks; start += ticksPerQuarter)
    {
        const auto length = juce::jmin (ticksPerQuarter, totalTicks - start);
        hits.clear();
        sequencer.process ({ true, (double) start / ticksPerQuarter, bpm }, settings, bank, length, hits);
        for (const auto metadata : hits)
        {
            // The notes only: a hit's morph marker is for the instrument itself.
            auto on = metadata.getMessage(); // stamped with its sample in the block
            if (! on.isNoteOn())
                continue;
            const auto tick = (double) (start + metadata.samplePosition);
            on.setTimeStamp (tick);
            track.addEvent (on);
            // A note ends with the file at the latest, so that the file is as long as its bars.
            track.addEvent (juce::MidiMessage::noteOff (on.getChannel(), on.getNoteNumber()), std::min (tick + noteTicks, (double) totalTicks));
        }
    }
    return track;
}

juce::MidiFile fileOf (juce::MidiMessageSequence track, double quarters)
{
    track.updateMatchedPairs();
    track.addEvent (juce::MidiMessage::endOfTrack(), juce::jmax (std::round (quarters * ticksPerQuarter), track.getEndTime()));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}
}

juce::MidiFile make (const PatternBank::Pattern& pattern, const StepSequencer::Settings& settings, double bpm, double quarters,
                     std::optional<juce::int64> seed)
{
    PatternBank bank;
    bank.set (0, pattern);
    auto playing = settings;
    playing.on = true;
    playing.pattern = 0;
    playing.chain = false;
    return fileOf (play (bank, playing, bpm, quarters, seed), quarters);
}

namespace
{
juce::int64 chainSteps (const PatternBank& bank, const PatternChain::Entries& chain)
{
    juce::int64 steps = 0;
    for (const auto& entry : chain)
        steps += entry.passes * bank.lengthOf (entry.pattern);
    return steps;
}
}

double chainQuarters (const PatternBank& bank, const PatternChain::Entries& chain, int rateIndex)
{
    return (double) chainSteps (bank, chain) * StepSequencer::quartersPerStep (rateIndex);
}

juce::MidiFile makeSong (const PatternBank& patterns, const StepSequencer::Settings& settings, double bpm, double quarters,
                         std::optional<juce::int64> seed, std::optional<int> selectChannel)
{
    PatternBank bank;
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        bank.set (pattern, patterns.get (pattern));
    const auto chain = patterns.chain.get();
    bank.chain.set (chain);
    auto playing = settings;
    playing.on = playing.chain = true;
    auto track = play (bank, playing, bpm, quarters, seed);

    const auto steps = chainSteps (bank, chain);
    if (selectChannel && steps > 0)
    {
        // Round after round, each entry's pick where the entry starts.
        const auto ticksPerStep = StepSequencer::quartersPerStep (settings.rateIndex) * ticksPerQuarter;
        const auto totalTicks = quarters * ticksPerQuarter;
        for (juce::int64 roundStart = 0;; roundStart += steps)
        {
            auto start = roundStart;
            for (const auto& entry : chain)
            {
                const auto tick = std::round ((double) start * ticksPerStep);
                if (tick >= totalTicks)
                    return fileOf (track, quarters);
                const auto note = PatternPicks::noteFor (entry.pattern);
                track.addEvent (juce::MidiMessage::noteOn (*selectChannel, note, (juce::uint8) 100), tick);
                track.addEvent (juce::MidiMessage::noteOff (*selectChannel, note), tick + ticksPerStep / 2.0);
                start += entry.passes * bank.lengthOf (entry.pattern);
            }
        }
    }
    return fileOf (track, quarters);
}

juce::int64 barsUntilRepeat (const PatternBank::Pattern& pattern, int rateIndex)
{
    // Capping each result keeps the products within 64 bits, and a capped cycle stays capped.
    static constexpr juce::int64 farBeyond = 1 << 20;
    const auto lcm = [] (juce::int64 a, juce::int64 b) { return std::min (farBeyond, a / std::gcd (a, b) * b); };

    juce::int64 cycleSteps = 1;
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        const auto rowLength = std::clamp (pattern.rowLengthOf (part), 1, PatternBank::maxSteps);
        juce::int64 rowCycle = 0; // in steps; 0 while the row plays nothing
        for (int s = 0; s < rowLength; ++s)
        {
            const auto step = pattern.step (part, s);
            if (! step.trigger)
                continue;
            const auto& condition = step.values.condition;
            // A ratio needs b passes of its row: a 12-step row with 2:3 repeats after 36 steps.
            rowCycle = lcm (std::max<juce::int64> (rowCycle, 1), rowLength * (condition.type == StepCondition::Type::ratio ? condition.b : 1));
        }
        if (rowCycle > 0)
            cycleSteps = lcm (cycleSteps, rowCycle);
    }
    const auto stepsPerBar = (juce::int64) std::lround (4.0 / StepSequencer::quartersPerStep (rateIndex));
    // Steps to whole bars: 36 steps at 16 a bar give 36 / 4 = 9 bars. A pattern without triggers
    // gives 1.
    return cycleSteps / std::gcd (cycleSteps, stepsPerBar);
}

juce::Result write (const juce::MidiFile& midi, const juce::File& target)
{
    juce::TemporaryFile temporary (target);
    {
        // The inner scope closes the stream before the file is moved; flushing first brings out
        // errors of buffered writes.
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk() || ! midi.writeTo (stream, 0) || (stream.flush(), stream.getStatus().failed()))
            return juce::Result::fail ("cannot write " + target.getFullPathName());
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + target.getFullPathName());
    return juce::Result::ok();
}
}
