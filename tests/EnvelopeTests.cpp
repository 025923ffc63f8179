#include "engine/AmpEnvelope.h"
#include "engine/PitchEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

namespace
{
std::vector<float> runUntilFinished (AmpEnvelope& envelope, int limit = 1000000)
{
    std::vector<float> values;
    while (! envelope.isFinished() && (int) values.size() < limit)
        values.push_back (envelope.nextValue());
    return values;
}

// The pitch curve as the library gives it, rounded as the envelope rounds it.
float libraryCurve (double base, double exponent)
{
    const auto value = exponent == 1.0 ? base : (base > 0.0 ? std::exp (exponent * std::log (base)) : 0.0);
    return (float) std::clamp (value, 0.0, 1.0);
}
}

TEST (AmpEnvelope, OneMillisecondEachAt48kHzLastsNinetyNineSamples)
{
    AmpEnvelope envelope;
    envelope.start (1.0f, 1.0f, 1.0, 1.0, 48000.0);
    const auto values = runUntilFinished (envelope);

    // 49 attack samples (0/48 .. 48/48), 49 release samples (48/48 .. 0/48), one final 0.
    ASSERT_EQ (values.size(), 99u);
    for (int i = 0; i <= 48; ++i)
    {
        EXPECT_NEAR (values[(size_t) i], i / 48.0, 1e-6) << "attack sample " << i;
        EXPECT_NEAR (values[(size_t) (49 + i)], 1.0 - i / 48.0, 1e-6) << "release sample " << i;
    }
    EXPECT_EQ (values[98], 0.0f);
    EXPECT_EQ (envelope.nextValue(), 0.0f);
}

TEST (AmpEnvelope, CurveExponentsBendBothStages)
{
    // Attack 100 samples with exponent 30: below 0.001 until about 79 % of the attack,
    // since 0.79^30 = 0.00085 and 0.80^30 = 0.0012.
    AmpEnvelope envelope;
    envelope.start (100.0f, 100.0f, 30.0, 30.0, 1000.0);
    const auto values = runUntilFinished (envelope);
    ASSERT_EQ (values.size(), 101u + 101u + 1u);

    EXPECT_LT (values[79], 0.001f);
    EXPECT_GT (values[80], 0.001f);
    EXPECT_NEAR (values[90], std::pow (0.9, 30.0), 1e-7);

    // Release at half way: 0.5^30.
    EXPECT_NEAR (values[101 + 50], std::pow (0.5, 30.0), 1e-12);

    // Exponent 1 is a straight line.
    AmpEnvelope linear;
    linear.start (100.0f, 100.0f, 1.0, 1.0, 1000.0);
    const auto line = runUntilFinished (linear);
    EXPECT_NEAR (line[25], 0.25f, 1e-6);
    EXPECT_NEAR (line[101 + 25], 0.75f, 1e-6);
}

TEST (AmpEnvelope, RestartsFromAttackAtAnyStage)
{
    AmpEnvelope envelope;
    envelope.start (1.0f, 10.0f, 1.0, 1.0, 1000.0);
    for (int i = 0; i < 5; ++i)
        envelope.nextValue();
    envelope.start (2.0f, 2.0f, 1.0, 1.0, 1000.0);
    EXPECT_EQ (envelope.nextValue(), 0.0f);
    EXPECT_NEAR (envelope.nextValue(), 0.5f, 1e-6);
    EXPECT_EQ (runUntilFinished (envelope).size(), 1u + 3u + 1u);
}

TEST (PitchEnvelope, DecaysOnceWithoutLoop)
{
    PitchEnvelope envelope;
    envelope.start (10.0f, 2.0, false, 1000.0); // 10 samples
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR (envelope.nextValue(), std::pow (1.0 - i / 10.0, 2.0), 1e-6) << i;

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (envelope.nextValue(), 0.0f);
}

TEST (PitchEnvelope, LoopRestartsEveryLengthPlusTwoSamples)
{
    PitchEnvelope envelope;
    envelope.start (10.0f, 1.0, true, 48000.0); // 480 samples

    std::vector<int> restarts;
    for (int i = 0; i < 5000; ++i)
        if (envelope.nextValue() == 1.0f)
            restarts.push_back (i);

    ASSERT_GE (restarts.size(), 10u);
    EXPECT_EQ (restarts[0], 0);
    for (size_t i = 1; i < restarts.size(); ++i)
        EXPECT_EQ (restarts[i] - restarts[i - 1], 482);
}

TEST (AmpEnvelope, RunsOfPointsEqualPointsOneByOne)
{
    // Stage lengths of 0, whole and fractional samples, and runs that end
    // before, on and after a stage's last sample.
    struct Case
    {
        float attackMs, releaseMs;
        int runLength;
    };
    for (const auto& c : { Case { 1.0f, 1.0f, 64 }, Case { 0.0f, 2.0f, 7 }, Case { 3.0f, 0.0f, 13 },
                           Case { 0.0f, 0.0f, 64 }, Case { 0.51f, 20.77f, 1 }, Case { 12.3f, 4.56f, 49 } })
    {
        AmpEnvelope byRuns, oneByOne;
        byRuns.start (c.attackMs, c.releaseMs, 2.5, 7.0, 44100.0);
        oneByOne.start (c.attackMs, c.releaseMs, 2.5, 7.0, 44100.0);

        int sample = 0;
        while (! byRuns.isFinished())
        {
            float bases[64], exponents[64];
            const auto count = byRuns.nextPoints (bases, exponents, c.runLength);
            ASSERT_GT (count, 0);
            for (int i = 0; i < count; ++i, ++sample)
            {
                ASSERT_FALSE (oneByOne.isFinished()) << c.attackMs << " / " << c.releaseMs << ", sample " << sample;
                const auto expected = oneByOne.nextPoint();
                EXPECT_EQ (bases[i], expected.base) << c.attackMs << " / " << c.releaseMs << ", sample " << sample;
                EXPECT_EQ (exponents[i], expected.exponent) << c.attackMs << " / " << c.releaseMs << ", sample " << sample;
            }
            ASSERT_TRUE (count == c.runLength || byRuns.isFinished());
        }
        EXPECT_TRUE (oneByOne.isFinished()) << c.attackMs << " / " << c.releaseMs;
    }
}

TEST (PitchEnvelope, RunsOfValuesEqualTheLibraryCurveSampleBySample)
{
    // Cycles of 0 samples, under 1, whole and fractional ones, and 2000 ms;
    // runs of awkward sizes, some of which only move the envelope on.
    const double exponents[] = { 1.0, 1.001, 2.5, 7.0, 30.0, 40.0, 3.3, 17.77, 39.999 };
    const float releasesMs[] = { 0.0f, 0.01f, 0.0208333f, 1.0f, 10.007f, 2000.0f };
    const int runSizes[] = { 1, 64, 7, 3, 61, 17, 2, 64, 64, 33 };

    for (const auto exponent : exponents)
        for (const auto releaseMs : releasesMs)
            for (const auto loop : { false, true })
            {
                PitchEnvelope envelope;
                envelope.start (releaseMs, exponent, loop, 48000.0);
                const auto length = envelope.length;
                const auto step = length > 0.0f ? 1.0 / (double) length : 0.0;
                const auto numSamples = 2 * (int) length + 100;

                int position = 0;
                std::size_t run = 0;
                bool finished = false;
                for (int sample = 0; sample < numSamples; ++run)
                {
                    const auto count = std::min (runSizes[run % std::size (runSizes)], numSamples - sample);
                    const auto valueNeeded = run % 5 != 2;
                    float values[64];
                    envelope.nextValues (values, count, valueNeeded);

                    for (int i = 0; i < count; ++i, ++sample)
                    {
                        auto expected = 0.0f;
                        if (! finished && ((float) position > length || length == 0.0f))
                        {
                            finished = ! loop;
                            position = 0;
                        }
                        else if (! finished)
                        {
                            if (valueNeeded)
                                expected = libraryCurve (std::clamp (1.0 - (double) position * step, 0.0, 1.0), exponent);
                            ++position;
                        }
                        ASSERT_EQ (values[i], expected) << "exponent " << exponent << ", " << releaseMs << " ms, loop "
                                                        << loop << ", sample " << sample;
                    }
                }
                EXPECT_EQ (envelope.finished, finished) << exponent << ", " << releaseMs << " ms, loop " << loop;
                EXPECT_EQ (envelope.position, position) << exponent << ", " << releaseMs << " ms, loop " << loop;
            }
}

TEST (PitchEnvelope, FastCurveRoundsAsTheLibraryDoesOrSaysItCannotTell)
{
    // Bases evenly over 0 to 1, within a few ulps and a hair of 1, and
    // spread evenly in log from 1 down to 2^-53, the least the envelope makes.
    std::vector<double> bases;
    for (int i = 0; i <= 1 << 19; ++i)
        bases.push_back (i / (double) (1 << 19));
    for (int i = 1; i <= 1000; ++i)
    {
        bases.push_back (1.0 - i * 0x1p-53);
        bases.push_back (1.0 - i * 1e-9);
    }
    for (int i = 0; i <= 1 << 17; ++i)
        bases.push_back (std::exp2 (-53.0 * i / (double) (1 << 17)));

    long evaluated = 0, undecided = 0;
    for (const auto exponent : { 1.001, 1.5, 2.5, 3.3, 7.0, 12.7, 17.77, 30.0, 39.999, 40.0 })
        for (const auto base : bases)
        {
            const auto fast = PitchEnvelope::fastCurve (base, exponent);
            ++evaluated;
            if (fast == PitchEnvelope::undecided)
                ++undecided;
            else
                ASSERT_EQ (fast, libraryCurve (base, exponent)) << "base " << base << ", exponent " << exponent;
        }

    // Rare enough to cost nothing: the margins span about 2e-4 of a float's step.
    std::printf ("%ld of %ld curve values left to the library\n", undecided, evaluated);
    EXPECT_LT (undecided, evaluated / 1000);
}
