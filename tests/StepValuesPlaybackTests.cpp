// How the sequencer plays a step's chance, condition, velocity and nudge, and
// rows of their own length: where each hit lands, and which passes hear it.

#include "SequencerTestHelpers.h"

#include <map>
#include <set>

namespace
{
using namespace sequencer_test;
using Type = StepCondition::Type;

constexpr double bpm = 120.0;
constexpr juce::int64 samplesPerStep = 6000; // 1/16 at 120 BPM
constexpr juce::int64 samplesPerBar = 16 * samplesPerStep;

// Only `on` is set, so the constants above hold as long as the defaults are straight 1/16 steps of
// pattern 0.
StepSequencer::Settings sixteenths()
{
    StepSequencer::Settings settings;
    settings.on = true;
    return settings;
}

Step stepWith (StepCondition condition, int chance = 100)
{
    Step step;
    step.trigger = true;
    step.values.condition = condition;
    step.values.chance = (std::uint8_t) chance;
    return step;
}

StepCondition ratio (int a, int b) { return *StepCondition::ratio (a, b); }
StepCondition conditionOf (Type type) { return { type, 1, 1 }; }

std::vector<juce::int64> samplesOf (const std::vector<Hit>& hits, int part)
{
    std::vector<juce::int64> samples;
    for (const auto& hit : hits)
        if (hit.part == part)
            samples.push_back (hit.sample);
    return samples;
}

// The bars (from 1) in which a part plays, for a host that started at `firstBar`.
std::vector<juce::int64> barsOf (const std::vector<Hit>& hits, int part, juce::int64 firstBar = 1)
{
    std::vector<juce::int64> bars;
    // Whole division: sample 192000 is the first of bar 3, and a hit nudged ahead of a bar line
    // counts for the bar before it.
    for (auto sample : samplesOf (hits, part))
        bars.push_back (firstBar + sample / samplesPerBar);
    return bars;
}

// A host that loops `quarters` from the song start `rounds` times, in blocks
// of `blockSize` and a shorter last one where the loop ends.
std::vector<Block> loopingHost (double quarters, int rounds, int blockSize)
{
    std::vector<Block> blocks;
    const auto loopSamples = (juce::int64) std::llround (quarters * 60.0 * sampleRate / bpm);
    // Each round starts again at quarter 0, so from the second round on its first block is a jump
    // back. The transport's fourth value is the loop's length and also its end, as the loop begins
    // at the song start.
    for (int round = 0; round < rounds; ++round)
        for (juce::int64 done = 0; done < loopSamples; done += blockSize)
            blocks.push_back ({ { true, (double) done * bpm / (60.0 * sampleRate), bpm, quarters },
                                (int) std::min ((juce::int64) blockSize, loopSamples - done) });
    return blocks;
}
}

TEST (StepValuesPlayback, NudgedVelocitiedAndRolledHitsLandWhereTheEquationsPutThem)
{
    // Parts 0 to 4 play every step with one nudge each and a velocity of their
    // own (step 5 of part 2 accented); part 5 rolls every third step, nudged.
    constexpr int nudges[] { -12, -1, 0, 5, 12 };
    PatternBank bank;
    for (int step = 0; step < 16; ++step)
    {
        for (int part = 0; part < 5; ++part)
        {
            auto record = stepWith ({});
            record.values.nudge = (std::int8_t) nudges[part];
            // Velocities of 30, 50, 70, 90 and 110 tell the parts apart, so a hit with another
            // part's nudge or velocity shows up. The accent on part 2 has to replace its 70 with
            // 127.
            record.values.velocity = (std::uint8_t) (30 + 20 * part);
            record.accent = part == 2 && step == 4;
            bank.setStep (0, part, step, record);
        }
        if (step % 3 == 0)
        {
            auto roll = stepWith ({});
            roll.fill = true;
            roll.values.nudge = 5;
            roll.values.velocity = 64;
            bank.setStep (0, 5, step, roll);
        }
    }

    for (int rate : { 2, 3, 4 }) // 1/16, 1/16T, 1/32
        for (double swing : { 50.0, 67.0 })
            for (int blockSize : { 1, 37, 512 })
            {
                auto settings = sixteenths();
                settings.rateIndex = rate;
                settings.swing = swing;
                const auto seconds = blockSize == 1 ? 1.0 : 3.0;
                const auto total = (juce::int64) (seconds * sampleRate);
                const auto samplesPerQuarter = 60.0 * sampleRate / bpm;
                const auto qps = StepSequencer::quartersPerStep (rate);
                const auto fills = StepSequencer::fillHits (settings.fillRateIndex);

                std::vector<Hit> expected;
                const auto add = [&] (double quarters, int part, int velocity)
                {
                    // An early hit of the first step, before the start, plays at the first sample.
                    const auto sample = std::max ((juce::int64) 0, (juce::int64) std::llround (quarters * samplesPerQuarter));
                    if (sample < total)
                        expected.push_back ({ sample, part, velocity });
                };
                // The loop runs 6000 samples past the end, because a step that starts there may be
                // nudged back before it, by up to half its length. `add` drops what still lies
                // beyond.
                for (juce::int64 n = 0; hitTime (n, 0, 1, qps, swing) * samplesPerQuarter < (double) total + samplesPerStep; ++n)
                {
                    // A nudge is counted in 24ths of the step's own length, which swing changes
                    // from step to step. At straight 1/16, 6000 samples, a nudge of 5 is 1250
                    // samples late and -12 is 3000 early.
                    const auto start = hitTime (n, 0, 1, qps, swing);
                    const auto span = hitTime (n + 1, 0, 1, qps, swing) - start;
                    for (int part = 0; part < 5; ++part)
                        add (start + nudges[part] * span / 24.0, part, part == 2 && n % 16 == 4 ? 127 : 30 + 20 * part);
                    // The pattern restarts after 16 steps, hence % 16 before % 3: steps 15 and 16
                    // both roll, the last of one pass and the first of the next. The nudge moves
                    // the roll as a whole and leaves the spacing of its hits alone.
                    if (n % 16 % 3 == 0)
                        for (int k = 0; k < fills; ++k)
                            add (start + k * span / fills + 5.0 * span / 24.0, 5, 64);
                }

                StepSequencer sequencer;
                sequencer.prepare (sampleRate);
                expectSameHits (play (sequencer, bank, settings, steadyHost (0.0, bpm, blockSize, seconds)), expected,
                                "rate " + std::to_string (rate) + ", swing " + std::to_string (swing) + ", block " + std::to_string (blockSize));
            }
}

TEST (StepValuesPlayback, RatioConditionsCountPassesFromTheSongStart)
{
    // Step 1 of each part; part 4's row is 4 steps, so its passes are quarters.
    PatternBank bank;
    // Ratio a:b plays in pass a of every b passes. The 24 seconds below are twelve bars, so 3:4 is
    // heard in bars 3, 7 and 11.
    bank.setStep (0, 0, 0, stepWith (ratio (1, 2)));
    bank.setStep (0, 1, 0, stepWith (ratio (2, 2)));
    bank.setStep (0, 2, 0, stepWith (ratio (3, 4)));
    bank.setStep (0, 3, 0, stepWith (ratio (1, 4)));
    bank.setStep (0, 4, 0, stepWith (ratio (1, 2)));
    bank.setRowLength (0, 4, 4);

    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    const auto fromBar1 = play (sequencer, bank, sixteenths(), steadyHost (0.0, bpm, 512, 24.0));
    EXPECT_EQ (barsOf (fromBar1, 0), (std::vector<juce::int64> { 1, 3, 5, 7, 9, 11 }));
    EXPECT_EQ (barsOf (fromBar1, 1), (std::vector<juce::int64> { 2, 4, 6, 8, 10, 12 }));
    EXPECT_EQ (barsOf (fromBar1, 2), (std::vector<juce::int64> { 3, 7, 11 }));
    EXPECT_EQ (barsOf (fromBar1, 3), (std::vector<juce::int64> { 1, 5, 9 }));
    const auto quarterRow = samplesOf (fromBar1, 4);
    ASSERT_GE (quarterRow.size(), 3u);
    EXPECT_EQ (quarterRow[1] - quarterRow[0], 8 * samplesPerStep) << "1:2 of a row of 4 steps";

    StepSequencer fromBar5;
    fromBar5.prepare (sampleRate);
    // Quarter 16 is the start of bar 5, and 16 seconds last eight bars, 5 to 12. Samples count
    // from where playing starts, which is why barsOf is given the 5.
    const auto later = play (fromBar5, bank, sixteenths(), steadyHost (16.0, bpm, 512, 16.0));
    EXPECT_EQ (barsOf (later, 2, 5), (std::vector<juce::int64> { 7, 11 })) << "the same bars as from bar 1";
    EXPECT_EQ (barsOf (later, 3, 5), (std::vector<juce::int64> { 5, 9 }));
    EXPECT_EQ (barsOf (later, 0, 5), (std::vector<juce::int64> { 5, 7, 9, 11 }));
}

TEST (StepValuesPlayback, AHostLoopHearsTheSameConditionsEveryRoundAndAnEarlyFirstStepOnce)
{
    PatternBank bank;
    bank.setStep (0, 0, 0, stepWith (ratio (1, 2)));
    bank.setStep (0, 1, 0, stepWith (ratio (3, 4)));
    bank.setStep (0, 2, 0, stepWith (conditionOf (Type::first)));
    bank.setStep (0, 3, 0, stepWith (conditionOf (Type::notFirst)));
    auto early = stepWith ({});
    early.values.nudge = -12;
    bank.setStep (0, 4, 0, early);

    // Four bars, 384000 samples: blocks of 700 leave 400 before the jump.
    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    const auto hits = play (sequencer, bank, sixteenths(), loopingHost (16.0, 3, 700));

    const auto round = 4 * samplesPerBar;
    // Hits are split into rounds by sample and counted again from the round's start, so each round
    // can be held against the same lists. The half-open range gives a hit on the jump itself to
    // the new round.
    for (juce::int64 r = 0; r < 3; ++r)
    {
        std::vector<Hit> inRound;
        for (auto hit : hits)
            if (hit.sample >= r * round && hit.sample < (r + 1) * round)
                inRound.push_back ({ hit.sample - r * round, hit.part, hit.velocity });
        const auto what = "round " + std::to_string (r + 1);
        EXPECT_EQ (barsOf (inRound, 0), (std::vector<juce::int64> { 1, 3 })) << what;
        EXPECT_EQ (barsOf (inRound, 1), (std::vector<juce::int64> { 3 })) << what;
        EXPECT_EQ (barsOf (inRound, 2), (std::vector<juce::int64> { 1 })) << what << ": the jump is a relocation";
        EXPECT_EQ (barsOf (inRound, 3), (std::vector<juce::int64> { 2, 3, 4 })) << what;
        // Half a step early; at the loop start at once, and never before the jump.
        EXPECT_EQ (samplesOf (inRound, 4), (std::vector<juce::int64> { 0, samplesPerBar - 3000, 2 * samplesPerBar - 3000,
                                                                       3 * samplesPerBar - 3000 })) << what;
    }
}

TEST (StepValuesPlayback, FirstAndNotFirstAfterAPatternChangeAndARelocation)
{
    // A and B: four steps, part 0 FIRST and part 1 NOT FIRST on step 1.
    PatternBank bank;
    for (int pattern : { 0, 1 })
    {
        bank.setLength (pattern, 4);
        bank.setStep (pattern, 0, 0, stepWith (conditionOf (Type::first)));
        bank.setStep (pattern, 1, 0, stepWith (conditionOf (Type::notFirst)));
    }
    auto settings = sixteenths();
    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    double ppq = 0.0;
    // Which parts play each pass of one quarter.
    const auto passes = [&] (int count)
    {
        // The sequencer, `ppq` and the settings are held by reference: a further call goes on
        // where the last ended, and a pattern or position changed between calls is what the next
        // pass meets.
        std::vector<std::set<int>> heard;
        for (int pass = 0; pass < count; ++pass)
        {
            std::set<int> parts;
            for (auto& hit : play (sequencer, bank, settings, steadyHost (ppq, bpm, 512, 0.5)))
                parts.insert (hit.part);
            heard.push_back (parts);
            ppq += 1.0;
        }
        return heard;
    };
    using Heard = std::vector<std::set<int>>;
    EXPECT_EQ (passes (3), (Heard { { 0 }, { 1 }, { 1 } }));
    settings.pattern = 1; // B starts where A ends
    EXPECT_EQ (passes (2), (Heard { { 0 }, { 1 } }));
    // Five passes have brought the host to quarter 5, so 40 is a jump and not the next block.
    ppq = 40.0;
    EXPECT_EQ (passes (2), (Heard { { 0 }, { 1 } })) << "after a relocation";
}

TEST (StepValuesPlayback, TheFillSwitchTakesEffectAtTheNextStepAndNeverHalfARoll)
{
    // Part 0 rolls FILL on every step, part 1 plays NOT FILL on every step.
    PatternBank bank;
    for (int step = 0; step < 16; ++step)
    {
        auto roll = stepWith (conditionOf (Type::fill));
        roll.fill = true;
        bank.setStep (0, 0, step, roll);
        bank.setStep (0, 1, step, stepWith (conditionOf (Type::notFill)));
    }

    // Blocks of 37; the switch turns on a quarter into step 6 and off a
    // quarter into step 12.
    auto blocks = steadyHost (0.0, bpm, 37, 2.0);
    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    std::map<juce::int64, int> rollHits; // step: hits
    std::set<juce::int64> plainSteps;
    juce::MidiBuffer midi;
    juce::int64 done = 0;
    for (const auto& block : blocks)
    {
        auto settings = sixteenths();
        // Judged at the block's start: on from 31500, first met by the block at 31524, and off
        // from 67500, met at 67525. Steps 5 and 11, counted from 0, have begun by then, at 30000
        // and 66000, and must finish as they started.
        settings.fill = done >= 5.25 * samplesPerStep && done < 11.25 * samplesPerStep;
        midi.clear();
        sequencer.process (block.transport, settings, bank, block.numSamples, midi);
        for (const auto m : midi)
        {
            const auto step = (done + m.samplePosition) / samplesPerStep;
            if (m.getMessage().getNoteNumber() == StepSequencer::firstNote)
                ++rollHits[step];
            else
                plainSteps.insert (step);
        }
        done += block.numSamples;
    }
    // A switch taken in the middle of a step would give a count below 4, or a step found in both
    // containers.
    EXPECT_EQ (rollHits, (std::map<juce::int64, int> { { 6, 4 }, { 7, 4 }, { 8, 4 }, { 9, 4 }, { 10, 4 }, { 11, 4 } }));
    EXPECT_EQ (plainSteps, (std::set<juce::int64> { 0, 1, 2, 3, 4, 5, 12, 13, 14, 15 }));
}

TEST (StepValuesPlayback, PrevChainsPlayWholeOrNotAtAll)
{
    // Eight steps: step 1 at 50 %, steps 2 to 4 PREV, step 5 NOT PREV.
    PatternBank bank;
    bank.setLength (0, 8);
    bank.setStep (0, 0, 0, stepWith ({}, 50));
    for (int step : { 1, 2, 3 })
        bank.setStep (0, 0, step, stepWith (conditionOf (Type::prev)));
    // PREV follows what became of the step before, so the one draw at step 1 settles steps 2 to 4
    // as well; step 5 plays only when they stayed silent.
    bank.setStep (0, 0, 4, stepWith (conditionOf (Type::notPrev)));

    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    sequencer.setSeed (3);
    constexpr int numPasses = 200;
    std::vector<std::set<juce::int64>> passes (numPasses);
    // Eight steps last 48000 samples, so a pass takes one second. Sample 54000 goes to pass 1,
    // step 54000 / 6000 % 8 = 1. The length of the run also keeps the index within `passes`.
    for (auto sample : samplesOf (play (sequencer, bank, sixteenths(), steadyHost (0.0, bpm, 512, numPasses * 1.0)), 0))
        passes[(size_t) (sample / (8 * samplesPerStep))].insert (sample / samplesPerStep % 8);

    int wholeChains = 0, alternatives = 0;
    for (const auto& steps : passes)
    {
        // Each comparison adds 0 or 1. A chain played in part, or step 5 along with it, matches
        // neither set and leaves the sum short of numPasses.
        wholeChains += steps == std::set<juce::int64> { 0, 1, 2, 3 };
        alternatives += steps == std::set<juce::int64> { 4 };
    }
    EXPECT_EQ (wholeChains + alternatives, numPasses) << "nothing else";
    // At 50 % about 100 of the 200 passes go each way, with a standard deviation of about 7, so 70
    // leaves wide room. The fixed seed makes the counts repeatable.
    EXPECT_GT (wholeChains, 70);
    EXPECT_GT (alternatives, 70);
}

TEST (StepValuesPlayback, ChanceIsNearItsShareAndTheSameForASeedAtEveryBlockSize)
{
    // A row of one step at 50 %: every step is a pass.
    PatternBank bank;
    bank.setStep (0, 0, 0, stepWith ({}, 50));
    bank.setRowLength (0, 0, 1);
    constexpr int numPasses = 2000;
    // A 1/16 lasts 0.125 seconds, so 2000 passes take 250 seconds. The sequencer is new on each
    // call, so two runs differ only by seed and block size.
    const auto hitsWith = [&] (juce::int64 seed, int blockSize)
    {
        StepSequencer sequencer;
        sequencer.prepare (sampleRate);
        sequencer.setSeed (seed);
        return samplesOf (play (sequencer, bank, sixteenths(), steadyHost (0.0, bpm, blockSize, numPasses * 0.125)), 0);
    };

    const auto at37 = hitsWith (5, 37);
    // 900 to 1100 hits are allowed, more than four standard deviations of about 22 to either side
    // of 1000.
    EXPECT_GE (at37.size(), 0.45 * numPasses);
    EXPECT_LE (at37.size(), 0.55 * numPasses);
    EXPECT_EQ (at37, hitsWith (5, 512));
    EXPECT_NE (at37, hitsWith (6, 512));

    // A host loop of one bar draws anew every time round.
    StepSequencer looped;
    looped.prepare (sampleRate);
    looped.setSeed (5);
    std::set<std::vector<juce::int64>> rounds;
    const auto hits = samplesOf (play (looped, bank, sixteenths(), loopingHost (4.0, 8, 512)), 0);
    for (juce::int64 r = 0; r < 8; ++r)
    {
        std::vector<juce::int64> round;
        // One loop is exactly one bar, so the quotient is the round and the remainder the place in
        // it. Without the remainder, two rounds with the same draws would still look different.
        for (auto sample : hits)
            if (sample / samplesPerBar == r)
                round.push_back (sample % samplesPerBar);
        rounds.insert (round);
    }
    // Sixteen draws at 50 % allow 65536 different rounds; if the loop repeated its draws, the set
    // would hold a single entry.
    EXPECT_GT (rounds.size(), 4u) << "rounds of a loop differ";
}

TEST (StepValuesPlayback, RowsOfTwelveAndSixteenStepsMeetEveryFortyEight)
{
    PatternBank bank;
    bank.setStep (0, 0, 0, stepWith ({}));
    bank.setRowLength (0, 0, 12);
    bank.setStep (0, 1, 0, stepWith ({})); // the pattern's 16

    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    const auto hits = play (sequencer, bank, sixteenths(), steadyHost (0.0, bpm, 512, 100 * 0.125));
    const auto twelve = samplesOf (hits, 0), sixteen = samplesOf (hits, 1);
    std::vector<juce::int64> together;
    std::set_intersection (twelve.begin(), twelve.end(), sixteen.begin(), sixteen.end(), std::back_inserter (together));
    // Over 100 steps the row of 12 starts at 0, 12 and so on up to 96, nine times. It meets the
    // row of 16 at multiples of 48, their least common multiple.
    EXPECT_EQ (twelve.size(), 9u);
    EXPECT_EQ (together, (std::vector<juce::int64> { 0, 48 * samplesPerStep, 96 * samplesPerStep }));
}
