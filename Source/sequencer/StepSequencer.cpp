#include "StepSequencer.h"

#include "engine/MorphMarker.h"

#include <algorithm>
#include <cmath>

namespace
{
// The sample a time falls on, rounded half up as std::lround does for the
// block's own samples (earlier ones are the first), without a call into libm.
int nearestSample (double samples, int numSamples) noexcept
{
    if (samples <= 0.0)
        return 0;
    const auto whole = (int) std::min (samples, (double) numSamples);
    return std::min (whole + (samples - whole >= 0.5 ? 1 : 0), numSamples - 1);
}
} // namespace

double StepSequencer::quartersPerStep (int rateIndex) noexcept
{
    static constexpr double quarters[] { 1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0, 1.0 / 6.0, 1.0 / 8.0 };
    return quarters[std::clamp (rateIndex, 0, 4)];
}

int StepSequencer::fillHits (int fillRateIndex) noexcept
{
    static constexpr int hits[] { 2, 3, 4, 6, 8 };
    return hits[std::clamp (fillRateIndex, 0, 4)];
}

// Steps pair up; the second of a pair starts at the swing's share of the pair.
double StepSequencer::Grid::stepStart (juce::int64 step) const noexcept
{
    const auto pair = step >> 1; // floor, also below zero
    return (2.0 * (double) pair + ((step & 1) != 0 ? 2.0 * swing : 0.0)) * quartersPerStep;
}

double StepSequencer::Grid::stepSpan (juce::int64 step) const noexcept
{
    return 2.0 * ((step & 1) != 0 ? 1.0 - swing : swing) * quartersPerStep;
}

juce::int64 StepSequencer::Grid::stepAt (double quarters) const noexcept
{
    const auto pairLength = 2.0 * quartersPerStep;
    const auto pair = (juce::int64) std::floor (quarters / pairLength);
    const auto within = quarters - (double) pair * pairLength;
    return 2 * pair + (within >= swing * pairLength ? 1 : 0);
}

void StepSequencer::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    stop();
}

void StepSequencer::stop() noexcept
{
    clock = Clock::stopped;
    playing.store (false, std::memory_order_relaxed);
    followingHost.store (false, std::memory_order_relaxed);
}

void StepSequencer::restartAt (double position, double firstSample, const Grid& grid) noexcept
{
    cursor = position;
    playStart = position;
    nextStep = std::max ((juce::int64) 0, grid.stepAt (position));
    firstStep = std::max ((juce::int64) 0, grid.stepAt (firstSample));
    numPending = 0;
    previousPlayed = {};
    nextDecision = {};
}

void StepSequencer::process (const Transport& transport, const Settings& settings, const PatternBank& bank,
                             int numSamples, juce::MidiBuffer& hits) noexcept
{
    if (numSamples <= 0)
        return; // an empty block moves nothing

    const auto hostPositioned = transport.playing && transport.ppq && std::isfinite (*transport.ppq);
    if (hostPositioned)
        freeRunning.store (false, std::memory_order_relaxed); // the host wins

    const auto wanted = ! settings.on ? Clock::stopped
                        : hostPositioned                  ? Clock::host
                        : transport.playing || freeRunning.load (std::memory_order_relaxed) ? Clock::own
                                                                                             : Clock::stopped;
    if (wanted == Clock::stopped)
    {
        stop();
        // Not playing, a pattern change takes effect at once.
        activePattern = previousPattern = PatternBank::isValid (settings.pattern) ? settings.pattern : activePattern;
        playingPattern.store (activePattern, std::memory_order_relaxed);
        return;
    }

    const auto hostBpm = transport.bpm && std::isfinite (*transport.bpm) && *transport.bpm > 0.0 ? transport.bpm : std::nullopt;
    const auto bpm = std::clamp (hostBpm.value_or (settings.tempo), 1.0, 1000.0);
    const auto quartersPerSample = bpm / (60.0 * sampleRate);
    const Grid grid { quartersPerStep (settings.rateIndex), std::clamp (settings.swing, 50.0, 75.0) / 100.0,
                      fillHits (settings.fillRateIndex) };

    if (clock == Clock::stopped)
    {
        activePattern = previousPattern = PatternBank::isValid (settings.pattern) ? settings.pattern : activePattern;
        patternChangeStep = 0;
    }

    // A new place, whose first hit is the first at or after it. A new step
    // rate numbers the steps anew, so it starts over too.
    auto restarted = settings.rateIndex != gridRate;
    double blockStart;
    if (wanted == Clock::host)
    {
        // A position near where the last block ended continues it; anything
        // else is a relocation.
        blockStart = *transport.ppq;
        const auto tolerance = relocationSeconds * bpm / 60.0;
        restarted = restarted || clock != Clock::host || std::abs (blockStart - expectedPosition) > tolerance;
        expectedPosition = blockStart + numSamples * quartersPerSample;
    }
    else
    {
        if (clock != Clock::own)
        {
            ownPosition = 0.0;
            restarted = true;
        }
        blockStart = ownPosition;
        ownPosition += numSamples * quartersPerSample;
    }
    clock = wanted;
    gridRate = settings.rateIndex;
    if (restarted)
        restartAt (blockStart - 0.5 * quartersPerSample, blockStart, grid);

    const auto loopEnd = wanted == Clock::host ? transport.loopEnd : std::nullopt;
    playEvents (grid, settings, bank, loopEnd, blockStart, quartersPerSample, numSamples, hits);

    const auto shownStep = std::max ((juce::int64) 0, grid.stepAt (blockStart + (numSamples - 1) * quartersPerSample));
    const auto shownPattern = shownStep >= patternChangeStep ? activePattern : previousPattern;
    playing.store (true, std::memory_order_relaxed);
    followingHost.store (clock == Clock::host, std::memory_order_relaxed);
    playingPattern.store (shownPattern, std::memory_order_relaxed);
    playingStep.store ((int) (shownStep % bank.lengthOf (shownPattern)), std::memory_order_relaxed);
    playingSongStep.store (shownStep, std::memory_order_relaxed);
}

bool StepSequencer::conditionHolds (const StepCondition& condition, juce::int64 step, int rowLength, int part, bool fillOn) const noexcept
{
    using Type = StepCondition::Type;
    switch (condition.type)
    {
        case Type::always: return true;
        case Type::ratio: return (step / rowLength) % condition.b == condition.a - 1;
        case Type::first: return step / rowLength == firstStep / rowLength;
        case Type::notFirst: return step / rowLength != firstStep / rowLength;
        case Type::fill: return fillOn;
        case Type::notFill: return ! fillOn;
        case Type::prev: return previousPlayed[(size_t) part];
        case Type::notPrev: return ! previousPlayed[(size_t) part];
    }
    return true;
}

int StepSequencer::patternFor (juce::int64 step, const Settings& settings, const PatternBank& bank) const noexcept
{
    return step % bank.lengthOf (activePattern) == 0 && PatternBank::isValid (settings.pattern) ? settings.pattern : activePattern;
}

double StepSequencer::earliestHit (juce::int64 step, const Grid& grid, int pattern, const PatternBank& bank) const noexcept
{
    auto earliestNudge = 0;
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        const auto record = bank.getStep (pattern, part, (int) (step % bank.rowLengthOf (pattern, part)));
        if (record.trigger)
            earliestNudge = std::min (earliestNudge, (int) record.values.nudge);
    }
    return grid.stepStart (step) + earliestNudge * grid.stepSpan (step) / 24.0;
}

double StepSequencer::decisionTime (juce::int64 step, const Grid& grid, const Settings& settings, const PatternBank& bank) noexcept
{
    // As late as the step's earliest hit allows, so that a pattern change or
    // the Fill switch reaches it until then; and since steps are decided in
    // order, no later than the next step's earliest hit. Worked out once a
    // step: a nudge edited meanwhile counts from the next.
    const auto pattern = patternFor (step, settings, bank);
    const DecisionTime key { step, pattern, grid.quartersPerStep, grid.swing };
    if (! (key.step == nextDecision.step && key.pattern == nextDecision.pattern && key.quartersPerStep == nextDecision.quartersPerStep
           && key.swing == nextDecision.swing))
    {
        nextDecision = key;
        nextDecision.time = std::min (earliestHit (step, grid, pattern, bank), earliestHit (step + 1, grid, pattern, bank));
    }
    return nextDecision.time;
}

StepSequencer::Decision StepSequencer::decide (juce::int64 step, const Settings& settings, const PatternBank& bank) noexcept
{
    // A waiting pattern starts where the playing one wraps, and its first
    // pass is a first pass.
    if (const auto pattern = patternFor (step, settings, bank); pattern != activePattern)
    {
        previousPattern = activePattern;
        activePattern = pattern;
        patternChangeStep = firstStep = step;
        previousPlayed = {};
    }

    Decision decision;
    decision.step = step;
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        const auto rowLength = bank.rowLengthOf (activePattern, part);
        const auto record = bank.getStep (activePattern, part, (int) (step % rowLength));
        if (! record.trigger)
            continue;

        const auto& values = record.values;
        const auto plays = conditionHolds (values.condition, step, rowLength, part, settings.fill)
                           && (values.chance >= StepValues::maxChance || chance.nextInt (StepValues::maxChance) < values.chance);
        if (values.isConditional())
            previousPlayed[(size_t) part] = plays;
        if (! plays)
            continue;

        const auto bit = std::uint32_t (1) << part;
        decision.parts |= bit;
        decision.rolls |= record.fill ? bit : 0;
        decision.velocity[(size_t) part] = record.accent ? (std::uint8_t) accentVelocity : values.velocity;
        decision.nudge[(size_t) part] = values.nudge;
        decision.morph[(size_t) part] = values.morph;
        decision.earliestNudge = std::min (decision.earliestNudge, values.nudge);
        decision.latestNudge = std::max (decision.latestNudge, values.nudge);
    }
    return decision;
}

// Where a step's hits begin and end: its earliest and its latest nudge, the
// latest with its roll.
std::pair<double, double> StepSequencer::hitSpan (const Decision& decision, const Grid& grid) const noexcept
{
    const auto start = grid.stepStart (decision.step), span = grid.stepSpan (decision.step);
    const auto rolled = decision.rolls != 0 ? span * (grid.fills - 1) / grid.fills : 0.0;
    return { start + decision.earliestNudge * span / 24.0, start + rolled + decision.latestNudge * span / 24.0 };
}

bool StepSequencer::playHits (Decision& decision, const Grid& grid, double blockStart, double end, double quartersPerSample,
                              int numSamples, juce::MidiBuffer& hits) const noexcept
{
    const auto start = grid.stepStart (decision.step);
    // An early hit of a step just after a start plays late, at the start, never lost.
    const auto playable = [&] (double time) { return start >= playStart ? std::max (time, playStart) : time; };
    if (decision.nextHitSwing == grid.swing && playable (decision.nextHit) >= end)
        return std::isfinite (decision.nextHit);

    const auto span = grid.stepSpan (decision.step);
    const auto hitSpacing = span / grid.fills, hitsPerQuarter = grid.fills / span, nudgeUnit = span / 24.0;
    const auto [first, last] = hitSpan (decision, grid);
    const auto hitsAfterTheBlock = last >= end;
    decision.nextHitSwing = grid.swing;
    decision.nextHit = first;
    if (playable (last) < cursor || playable (first) >= end)
        return hitsAfterTheBlock;

    auto nextHit = std::numeric_limits<double>::infinity();
    auto sampleTime = std::numeric_limits<double>::quiet_NaN();
    auto sample = 0;
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        if ((decision.parts & (std::uint32_t (1) << part)) == 0)
            continue;
        const auto offset = decision.nudge[(size_t) part] * nudgeUnit;
        const auto numHits = (decision.rolls & (std::uint32_t (1) << part)) != 0 ? grid.fills : 1;
        if (playable (start + (numHits - 1) * hitSpacing + offset) < cursor)
            continue;
        if (playable (start + offset) >= end)
        {
            nextHit = std::min (nextHit, start + offset);
            continue;
        }

        // Straight to the hit before the cursor (truncating is flooring here).
        const auto behind = (cursor - start - offset) * hitsPerQuarter;
        const auto firstHit = start >= playStart && cursor <= playStart ? 0 : behind > 0.0 ? (int) behind : 0;
        for (int hit = firstHit; hit < numHits; ++hit)
        {
            const auto time = playable (start + hit * hitSpacing + offset);
            if (time >= end)
            {
                nextHit = std::min (nextHit, start + hit * hitSpacing + offset);
                break;
            }
            if (time < cursor)
                continue;
            if (time != sampleTime) // parts with the same nudge share their hits' samples
            {
                sampleTime = time;
                sample = nearestSample ((time - blockStart) / quartersPerSample, numSamples);
            }
            if (const auto morph = decision.morph[(size_t) part]; morph != StepValues::noMorph)
                MorphMarker::add (hits, morph, sample);
            hits.addEvent (juce::MidiMessage::noteOn (1, firstNote + part, decision.velocity[(size_t) part]), sample);
        }
    }
    decision.nextHit = nextHit;
    return hitsAfterTheBlock;
}

void StepSequencer::playEvents (const Grid& grid, const Settings& settings, const PatternBank& bank, std::optional<double> loopEnd,
                                double blockStart, double quartersPerSample, int numSamples, juce::MidiBuffer& hits) noexcept
{
    // An event belongs to the block whose sample it rounds to.
    const auto end = blockStart + (numSamples - 0.5) * quartersPerSample;
    auto kept = 0;
    for (int i = 0; i < numPending; ++i)
        if (playHits (pending[(size_t) i], grid, blockStart, end, quartersPerSample, numSamples, hits))
            pending[(size_t) kept++] = pending[(size_t) i];
    numPending = kept;

    // Steps beyond a host's loop end never come: the host jumps back first.
    const auto beforeLoopEnd = [&] (juce::int64 step) { return ! loopEnd || blockStart >= *loopEnd || grid.stepStart (step) < *loopEnd; };

    for (; decisionTime (nextStep, grid, settings, bank) < end && beforeLoopEnd (nextStep); ++nextStep)
    {
        auto decision = decide (nextStep, settings, bank);
        if (decision.parts == 0)
            continue;
        if (playHits (decision, grid, blockStart, end, quartersPerSample, numSamples, hits))
        {
            if (numPending == maxPending) // not at any rate the grid allows; the oldest goes
            {
                std::rotate (pending.begin(), pending.begin() + 1, pending.end());
                --numPending;
            }
            pending[(size_t) numPending++] = decision;
        }
    }

    // A host clock that wandered back leaves the cursor where it was: what
    // was played is not played again.
    cursor = std::max (cursor, end);
}
