#include "StepSequencer.h"

#include <algorithm>
#include <cmath>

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
        activePattern = PatternBank::isValid (settings.pattern) ? settings.pattern : activePattern;
        playingPattern.store (activePattern, std::memory_order_relaxed);
        return;
    }

    const auto hostBpm = transport.bpm && std::isfinite (*transport.bpm) && *transport.bpm > 0.0 ? transport.bpm : std::nullopt;
    const auto bpm = std::clamp (hostBpm.value_or (settings.tempo), 1.0, 1000.0);
    const auto quartersPerSample = bpm / (60.0 * sampleRate);

    if (clock == Clock::stopped)
        activePattern = PatternBank::isValid (settings.pattern) ? settings.pattern : activePattern;

    double blockStart;
    if (wanted == Clock::host)
    {
        // A position near where the last block ended continues it; anything
        // else is a new place, whose first hit is the first at or after it.
        blockStart = *transport.ppq;
        const auto tolerance = relocationSeconds * bpm / 60.0;
        if (clock != Clock::host || std::abs (blockStart - expectedPosition) > tolerance)
            cursor = blockStart - 0.5 * quartersPerSample;
        expectedPosition = blockStart + numSamples * quartersPerSample;
    }
    else
    {
        if (clock != Clock::own)
        {
            ownPosition = 0.0;
            cursor = -0.5 * quartersPerSample;
        }
        blockStart = ownPosition;
        ownPosition += numSamples * quartersPerSample;
    }
    clock = wanted;

    const Grid grid { quartersPerStep (settings.rateIndex), std::clamp (settings.swing, 50.0, 75.0) / 100.0,
                      fillHits (settings.fillRateIndex) };
    playEvents (grid, settings, bank, blockStart, quartersPerSample, numSamples, hits);

    const auto shownStep = std::max ((juce::int64) 0, grid.stepAt (blockStart + (numSamples - 1) * quartersPerSample));
    playing.store (true, std::memory_order_relaxed);
    followingHost.store (clock == Clock::host, std::memory_order_relaxed);
    playingPattern.store (activePattern, std::memory_order_relaxed);
    playingStep.store ((int) (shownStep % bank.lengthOf (activePattern)), std::memory_order_relaxed);
}

void StepSequencer::playEvents (const Grid& grid, const Settings& settings, const PatternBank& bank, double blockStart,
                                double quartersPerSample, int numSamples, juce::MidiBuffer& hits) noexcept
{
    // An event belongs to the block whose sample it rounds to.
    const auto end = blockStart + (numSamples - 0.5) * quartersPerSample;

    for (auto step = std::max ((juce::int64) 0, grid.stepAt (cursor)); grid.stepStart (step) < end; ++step)
    {
        const auto start = grid.stepStart (step);
        const auto hitSpacing = grid.stepSpan (step) / grid.fills;

        for (int hit = 0; hit < grid.fills; ++hit)
        {
            const auto time = start + hit * hitSpacing;
            if (time >= end)
                break;
            if (time < cursor)
                continue;

            // A waiting pattern starts where the playing one wraps.
            if (hit == 0 && step % bank.lengthOf (activePattern) == 0 && PatternBank::isValid (settings.pattern))
                activePattern = settings.pattern;

            const auto patternStep = (int) (step % bank.lengthOf (activePattern));
            const auto bit = std::uint32_t (1) << patternStep;
            const auto sample = std::clamp ((int) std::lround ((time - blockStart) / quartersPerSample), 0, numSamples - 1);

            for (int part = 0; part < PatternBank::numParts; ++part)
            {
                const auto steps = bank.stepsOf (activePattern, part);
                if ((steps.trigger & bit) == 0 || (hit > 0 && (steps.fill & bit) == 0))
                    continue;
                const auto velocity = (steps.accent & bit) != 0 ? accentVelocity : normalVelocity;
                hits.addEvent (juce::MidiMessage::noteOn (1, firstNote + part, (juce::uint8) velocity), sample);
            }
        }
    }

    // A host clock that wandered back leaves the cursor where it was: what
    // was played is not played again.
    cursor = std::max (cursor, end);
}
