#pragma once

// What the sequencer tests share: a host played block by block, the hits it
// gives back, and where the grid puts a step.

#include "sequencer/StepSequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sequencer_test
{
inline constexpr double sampleRate = 48000.0;

struct Hit
{
    juce::int64 sample;
    int part, velocity;
};

// One block of what a host says, and how many samples it asks for.
struct Block
{
    StepSequencer::Transport transport;
    int numSamples;
};

inline std::vector<Hit> play (StepSequencer& sequencer, const PatternBank& bank, const StepSequencer::Settings& settings,
                              const std::vector<Block>& blocks)
{
    std::vector<Hit> hits;
    juce::MidiBuffer midi;
    juce::int64 done = 0;
    for (const auto& block : blocks)
    {
        midi.clear();
        sequencer.process (block.transport, settings, bank, block.numSamples, midi);
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            EXPECT_TRUE (message.isNoteOn());
            EXPECT_GE (metadata.samplePosition, 0);
            EXPECT_LT (metadata.samplePosition, block.numSamples);
            hits.push_back ({ done + metadata.samplePosition, message.getNoteNumber() - StepSequencer::firstNote, message.getVelocity() });
        }
        done += block.numSamples;
    }
    return hits;
}

// A host playing steadily from `ppq` at `bpm` for `seconds`, in blocks of one size.
inline std::vector<Block> steadyHost (double ppq, double bpm, int blockSize, double seconds)
{
    std::vector<Block> blocks;
    const auto total = (juce::int64) (seconds * sampleRate);
    for (juce::int64 done = 0; done < total; done += blockSize)
        blocks.push_back ({ { true, ppq + (double) done * bpm / (60.0 * sampleRate), bpm }, (int) std::min ((juce::int64) blockSize, total - done) });
    return blocks;
}

// Where a hit should be: the start of step n of a grid with swing (percent),
// plus hit k of `fills` spread over the step's own span, in quarters.
inline double hitTime (juce::int64 n, int k, int fills, double quartersPerStep, double swingPercent)
{
    const auto swing = swingPercent / 100.0;
    const auto pairStart = (double) (n / 2) * 2.0 * quartersPerStep;
    const auto first = n % 2 == 0;
    const auto start = pairStart + (first ? 0.0 : 2.0 * swing * quartersPerStep);
    const auto span = 2.0 * quartersPerStep * (first ? swing : 1.0 - swing);
    return start + k * span / fills;
}

// The same hits part by part, each within a sample, with the same velocities.
inline void expectSameHits (const std::vector<Hit>& actual, const std::vector<Hit>& expected, const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    auto sorted = [] (std::vector<Hit> hits)
    {
        std::stable_sort (hits.begin(), hits.end(), [] (auto& a, auto& b) { return a.part != b.part ? a.part < b.part : a.sample < b.sample; });
        return hits;
    };
    const auto a = sorted (actual), e = sorted (expected);
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NEAR ((double) a[i].sample, (double) e[i].sample, 1.0) << what << ", hit " << i;
        EXPECT_EQ (a[i].part, e[i].part) << what << ", hit " << i;
        EXPECT_EQ (a[i].velocity, e[i].velocity) << what << ", hit " << i;
    }
}
}
