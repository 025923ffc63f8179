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

// Division and remainder that round down, also for a step before a pattern's origin.
juce::int64 floorDiv (juce::int64 a, juce::int64 b) noexcept
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

juce::int64 floorMod (juce::int64 a, juce::int64 b) noexcept
{
    return a - floorDiv (a, b) * b;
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

void StepSequencer::ChainLayout::update (const PatternChain& chain, const PatternBank& bank) noexcept
{
    auto changed = chain.copyIfChanged (entries, version);
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        if (const auto length = bank.lengthOf (pattern); length != lengths[(size_t) pattern])
        {
            lengths[(size_t) pattern] = length;
            changed = true;
        }
    if (! changed)
        return;

    total = 0;
    for (int i = 0; i < entries.size; ++i)
    {
        starts[(size_t) i] = total;
        const auto& entry = entries.entries[(size_t) i];
        total += entry.passes * lengths[(size_t) entry.pattern];
    }
    starts[(size_t) entries.size] = total;
    lastIndex = 0;
}

StepSequencer::Placement StepSequencer::ChainLayout::placementOf (juce::int64 step) const noexcept
{
    // Steps come in order: mostly the entry of the last look, or the next.
    const auto within = floorMod (step, total);
    const auto holds = [&] (int entry) { return entry < entries.size && starts[(size_t) entry] <= within && within < starts[(size_t) entry + 1]; };
    if (! holds (lastIndex))
    {
        const auto* const first = starts.data();
        lastIndex = holds (lastIndex + 1) ? lastIndex + 1 : (int) (std::upper_bound (first, first + entries.size, within) - first) - 1;
    }
    const auto index = lastIndex;
    const auto& entry = entries.entries[(size_t) index];
    Placement placement;
    placement.pattern = entry.pattern;
    placement.origin = step - (within - starts[(size_t) index]);
    placement.entry = index;
    placement.entryPasses = entry.passes;
    return placement;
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
                             int numSamples, juce::MidiBuffer& hits, const PatternPicks* picks) noexcept
{
    if (numSamples <= 0)
        return; // an empty block moves nothing

    takePatternParameter (settings);
    // While a chain is on, notes pick nothing.
    blockPicks = picks != nullptr && ! settings.chain && ! picks->isEmpty() ? picks : nullptr;
    nextPick = blockPicks != nullptr ? blockPicks->begin() : nullptr;
    if (settings.chain)
        chainLayout.update (bank.chain, bank);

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
        takePicksUntil (numSamples);
        activePattern = previousPattern = wantedPattern;
        origin = previousOrigin = 0;
        wantedByNote = false;
        playingPattern.store (activePattern, std::memory_order_relaxed);
        playingEntry.store (-1, std::memory_order_relaxed);
        return;
    }

    const auto hostBpm = transport.bpm && std::isfinite (*transport.bpm) && *transport.bpm > 0.0 ? transport.bpm : std::nullopt;
    const auto bpm = std::clamp (hostBpm.value_or (settings.tempo), 1.0, 1000.0);
    const auto quartersPerSample = bpm / (60.0 * sampleRate);
    const Grid grid { quartersPerStep (settings.rateIndex), std::clamp (settings.swing, 50.0, 75.0) / 100.0,
                      fillHits (settings.fillRateIndex) };

    if (clock == Clock::stopped)
    {
        activePattern = previousPattern = wantedPattern;
        patternChangeStep = origin = previousOrigin = 0;
        wantedByNote = false;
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
    Placement shown { activePattern, origin };
    if (chainPlays (settings))
        shown = chainLayout.placementOf (shownStep);
    else if (shownStep < patternChangeStep)
        shown = { previousPattern, previousOrigin };
    const auto shownLength = bank.lengthOf (shown.pattern);
    playing.store (true, std::memory_order_relaxed);
    followingHost.store (clock == Clock::host, std::memory_order_relaxed);
    playingPattern.store (shown.pattern, std::memory_order_relaxed);
    playingStep.store ((int) floorMod (shownStep - shown.origin, shownLength), std::memory_order_relaxed);
    playingSongStep.store (shownStep, std::memory_order_relaxed);
    playingEntry.store (shown.entry, std::memory_order_relaxed);
    playingPass.store ((int) floorDiv (shownStep - shown.origin, shownLength), std::memory_order_relaxed);
}

void StepSequencer::takePatternParameter (const Settings& settings) noexcept
{
    // The parameter picks when it moves, as if set at the block's start.
    if (settings.pattern == lastParameterPattern)
        return;
    lastParameterPattern = settings.pattern;
    if (PatternBank::isValid (settings.pattern))
    {
        wantedPattern = settings.pattern;
        wantedByNote = false;
    }
}

void StepSequencer::takePicksUntil (double sampleInBlock) noexcept
{
    for (; blockPicks != nullptr && nextPick != blockPicks->end() && nextPick->sample <= sampleInBlock; ++nextPick)
    {
        wantedPattern = nextPick->pattern;
        wantedByNote = true;
    }
}

bool StepSequencer::conditionHolds (const StepCondition& condition, juce::int64 local, juce::int64 firstLocal, int rowLength,
                                    int part, bool fillOn) const noexcept
{
    using Type = StepCondition::Type;
    switch (condition.type)
    {
        case Type::always: return true;
        case Type::ratio: return floorMod (floorDiv (local, rowLength), condition.b) == condition.a - 1;
        case Type::first: return floorDiv (local, rowLength) == floorDiv (firstLocal, rowLength);
        case Type::notFirst: return floorDiv (local, rowLength) != floorDiv (firstLocal, rowLength);
        case Type::fill: return fillOn;
        case Type::notFill: return ! fillOn;
        case Type::prev: return previousPlayed[(size_t) part];
        case Type::notPrev: return ! previousPlayed[(size_t) part];
    }
    return true;
}

bool StepSequencer::autoFillHolds (juce::int64 step, const Placement& placement, const Settings& settings,
                                   const PatternBank& bank) const noexcept
{
    using AutoFill = Settings::AutoFill;
    if (settings.autoFill == AutoFill::off)
        return false;
    const auto pass = floorDiv (step - placement.origin, bank.lengthOf (placement.pattern));
    if (settings.autoFill == AutoFill::entry)
        return placement.entry >= 0 && pass == placement.entryPasses - 1;
    const auto every = 1 << (int) settings.autoFill; // 2, 4, 8, 16
    return floorMod (pass, every) == every - 1;
}

bool StepSequencer::isSwitchStep (juce::int64 step, const Settings& settings, const PatternBank& bank) const noexcept
{
    switch (settings.switchAt)
    {
        case Settings::Switch::end: return floorMod (step - origin, bank.lengthOf (activePattern)) == 0;
        case Settings::Switch::bar: return step % std::lround (4.0 / quartersPerStep (settings.rateIndex)) == 0;
        case Settings::Switch::step: return true;
    }
    return true;
}

StepSequencer::Placement StepSequencer::placementOf (juce::int64 step, const Settings& settings, const PatternBank& bank) const noexcept
{
    if (chainPlays (settings))
        return chainLayout.placementOf (step);

    Placement placement { activePattern, origin };
    if ((wantedPattern != activePattern || wantedByNote) && isSwitchStep (step, settings, bank))
    {
        // A pattern a note picks, or any pick at a bar line, starts over;
        // the Pattern parameter at the end keeps the song's count of steps.
        placement.pattern = wantedPattern;
        placement.takesPick = true;
        const auto startsOver = settings.switchAt == Settings::Switch::bar || (settings.switchAt == Settings::Switch::end && wantedByNote);
        if (startsOver)
            placement.origin = step;
    }
    return placement;
}

double StepSequencer::earliestHit (juce::int64 step, const Grid& grid, const Placement& placement, const PatternBank& bank) const noexcept
{
    auto earliestNudge = 0;
    const auto pattern = placement.pattern;
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        const auto record = bank.getStep (pattern, part, (int) floorMod (step - placement.origin, bank.rowLengthOf (pattern, part)));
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
    const auto placement = placementOf (step, settings, bank);
    const DecisionTime key { step, placement.origin, placement.pattern, grid.quartersPerStep, grid.swing };
    if (! (key.step == nextDecision.step && key.origin == nextDecision.origin && key.pattern == nextDecision.pattern
           && key.quartersPerStep == nextDecision.quartersPerStep && key.swing == nextDecision.swing))
    {
        // The next step is taken to play on in the same pattern, except where a chain's next entry is known.
        const auto next = chainPlays (settings) ? placementOf (step + 1, settings, bank) : placement;
        nextDecision = key;
        nextDecision.time = std::min (earliestHit (step, grid, placement, bank), earliestHit (step + 1, grid, next, bank));
    }
    return nextDecision.time;
}

StepSequencer::Decision StepSequencer::decide (juce::int64 step, const Settings& settings, const PatternBank& bank) noexcept
{
    // A waiting pattern, or a chain's next entry, starts where the switch
    // says, and its first pass is a first pass.
    const auto placement = placementOf (step, settings, bank);
    if (placement.takesPick)
        wantedByNote = false;
    if (placement.pattern != activePattern || placement.origin != origin)
    {
        previousPattern = activePattern;
        previousOrigin = origin;
        activePattern = placement.pattern;
        origin = placement.origin;
        patternChangeStep = firstStep = step;
        previousPlayed = {};
    }

    // In a chain, FIRST is the entry's first pass wherever playing started.
    const auto local = step - origin;
    const auto firstLocal = chainPlays (settings) ? 0 : firstStep - origin;
    const auto fillOn = settings.fill || autoFillHolds (step, placement, settings, bank);
    Decision decision;
    decision.step = step;
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        const auto rowLength = bank.rowLengthOf (activePattern, part);
        const auto record = bank.getStep (activePattern, part, (int) floorMod (local, rowLength));
        if (! record.trigger)
            continue;

        const auto& values = record.values;
        const auto plays = conditionHolds (values.condition, local, firstLocal, rowLength, part, fillOn)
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

    // A pick counts for a step that starts at or after its sample.
    const auto takePicksFor = [&] (juce::int64 step) { takePicksUntil ((grid.stepStart (step) - blockStart) / quartersPerSample + 0.5); };
    for (;; ++nextStep)
    {
        takePicksFor (nextStep);
        if (decisionTime (nextStep, grid, settings, bank) >= end || ! beforeLoopEnd (nextStep))
            break;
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

    // The block's later picks wait for the steps after it.
    takePicksUntil (numSamples);

    // A host clock that wandered back leaves the cursor where it was: what
    // was played is not played again.
    cursor = std::max (cursor, end);
}
