#include "engine/AmpEnvelope.h"
#include "engine/PitchEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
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
            AmpEnvelope::CurvePoint points[64];
            const auto count = byRuns.nextPoints (points, c.runLength);
            ASSERT_GT (count, 0);
            for (int i = 0; i < count; ++i, ++sample)
            {
                ASSERT_FALSE (oneByOne.isFinished()) << c.attackMs << " / " << c.releaseMs << ", sample " << sample;
                const auto expected = oneByOne.nextPoint();
                EXPECT_EQ (points[i].base, expected.base) << c.attackMs << " / " << c.releaseMs << ", sample " << sample;
                EXPECT_EQ (points[i].exponent, expected.exponent) << c.attackMs << " / " << c.releaseMs << ", sample " << sample;
            }
            ASSERT_TRUE (count == c.runLength || byRuns.isFinished());
        }
        EXPECT_TRUE (oneByOne.isFinished()) << c.attackMs << " / " << c.releaseMs;
    }
}
