/*
 * Checks the random changes drawn for each hit, first by calling the draw functions directly and
 * then by listening to a voice. An offset reaches at most the given fraction of the way from the
 * value to its upper bound, or to its lower bound for a negative range. Generators have fixed
 * seeds, so results repeat from run to run. Where a second generator with the same seed runs
 * alongside, it shows how many numbers were drawn and in what order.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

TEST (TriggerVariation, OffsetsStayWithinTheirRange)
{
    // Cutoff 1000 Hz with range +0.5 reaches at most half-way to 18000: [1000, 9500);
    // with -0.5 at most half-way down to 40 Hz: (520, 1000].
    juce::Random random (42);
    float lowest = 1e9f, highest = -1e9f;

    for (int i = 0; i < 2000; ++i)
    {
        const auto up = 1000.0f + TriggerVariation::drawOffset (random, RandomRange::fromParameter (0.5f), 1000.0f, 40.0f, 18000.0f);
        ASSERT_GE (up, 1000.0f);
        ASSERT_LT (up, 9500.0f);

        const auto down = 1000.0f + TriggerVariation::drawOffset (random, RandomRange::fromParameter (-0.5f), 1000.0f, 40.0f, 18000.0f);
        ASSERT_GT (down, 520.0f);
        ASSERT_LE (down, 1000.0f);

        lowest = std::min (lowest, down);
        highest = std::max (highest, up);
    }

    // The whole width is used.
    EXPECT_GT (highest, 9400.0f);
    // The last 10 of the 480 Hz below the cutoff should catch about 2 % of even draws, some 40 of
    // 2000, so a range scaled too narrowly fails here.
    EXPECT_LT (lowest, 530.0f);
}

TEST (TriggerVariation, SmallRangesDrawNothing)
{
    for (const auto p : { 0.0f, -0.0f, 0.01f, -0.01f })
    {
        // Both generators start alike. If drawOffset took even one number and threw it away, their
        // next integers would differ.
        juce::Random random (7), reference (7);
        EXPECT_EQ (TriggerVariation::drawOffset (random, RandomRange::fromParameter (p), 1000.0f, 40.0f, 18000.0f), 0.0f);
        EXPECT_EQ (random.nextInt(), reference.nextInt()) << "range " << p << " consumed a draw";
    }

    juce::Random random (7);
    // Just above the threshold of 0.01 a number is drawn, and the offset can reach 0.011 x 17000 =
    // 187 Hz.
    EXPECT_NE (TriggerVariation::drawOffset (random, RandomRange::fromParameter (0.011f), 1000.0f, 40.0f, 18000.0f), 0.0f);
}

TEST (TriggerVariation, ValueAtItsBoundCannotMoveFurther)
{
    // The value equals its upper bound, so there is no distance left and every draw is multiplied
    // by zero.
    juce::Random random (3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (TriggerVariation::drawOffset (random, RandomRange::fromParameter (1.0f), 1.0f, 0.0f, 1.0f), 0.0f);
}

TEST (TriggerVariation, DrawsFollowAFixedOrderWhateverTheMode)
{
    PartEngineSettings s;
    s.carrierFreqRange = RandomRange::fromParameter (1.0f);
    s.carrierNoteRange = RandomRange::fromParameter (-1.0f);
    s.pitchCurveRange = RandomRange::fromParameter (0.5f);

    juce::Random random (99), reference (99);
    const auto offsets = TriggerVariation::drawOffsets (random, s);

    // The reference must be read in the same order as drawOffsets draws: frequency, note, then
    // curve. Swapping two draws or adding one between them changes the offsets that a given seed
    // produces.
    EXPECT_FLOAT_EQ (offsets.carrierFreq, (3000.0f - 220.0f) * reference.nextFloat());
    EXPECT_FLOAT_EQ (offsets.carrierNote, -(36.0f - 0.0f) * reference.nextFloat());
    EXPECT_FLOAT_EQ (offsets.pitchCurve, (40.0f - 1.0f) * 0.5f * reference.nextFloat());
    EXPECT_EQ (offsets.cutoff, 0.0f);
    // Fields whose range was left alone, such as the cutoff, must not have used up a number.
    EXPECT_EQ (random.nextInt(), reference.nextInt());
}

TEST (TriggerVariation, VelocityScaleCoversTheWholeRange)
{
    PartEngineSettings s;
    s.velocityRandomAmount = 1.0f;
    juce::Random random (5);
    float lowest = 1.0f, highest = 0.0f;

    for (int i = 0; i < 1000; ++i)
    {
        const auto scale = TriggerVariation::drawVelocityScale (random, s);
        ASSERT_GT (scale, 0.0f);
        ASSERT_LE (scale, 1.0f);
        lowest = std::min (lowest, scale);
        highest = std::max (highest, scale);
    }

    EXPECT_LT (lowest, 0.05f);
    EXPECT_GT (highest, 0.95f);

    // Without a random amount the scale is exactly 1, so the velocity passes unchanged.
    s.velocityRandomAmount = 0.0f;
    EXPECT_EQ (TriggerVariation::drawVelocityScale (random, s), 1.0f);
}

TEST (TriggerVariation, TriggerProbabilityDecidesWhetherAHitSounds)
{
    struct Case { float probability; int minimumHits, maximumHits; };
    // At 0.5 the count of 1000 hits has a standard deviation of about 16, so the limits lie more
    // than four deviations from 500. Probabilities 0 and 1 allow no exception.
    const Case cases[] = { { 0.0f, 0, 0 }, { 0.5f, 430, 570 }, { 1.0f, 1000, 1000 } };

    for (const auto& c : cases)
    {
        // The rig is kept for all 1000 hits so that its generator moves on; a new one for each hit
        // would start from the same seed and repeat the same draw.
        VoiceRig rig;
        rig.settings[2].triggerProbability = c.probability;
        rig.settings[2].attackMs = 1.0f;
        rig.settings[2].releaseMs = 1.0f;

        int hits = 0;
        for (int i = 0; i < 1000; ++i)
        {
            rig.start (62);
            // 120 samples are 2.5 ms, longer than the 1 ms attack and 1 ms release, so no tail is
            // counted as the next hit.
            hits += peakOf (rig.render (120, 2)) > 0.0f ? 1 : 0;
        }

        EXPECT_GE (hits, c.minimumHits) << c.probability;
        EXPECT_LE (hits, c.maximumHits) << c.probability;
    }
}

TEST (TriggerVariation, RandomVelocityVariesHitsEvenWithoutVelocityTracking)
{
    VoiceRig rig;
    rig.settings[0].velocityRandomAmount = 1.0f;
    rig.settings[0].carrierFreq = 1000.0f;

    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        // The played velocity is the same each time, so the spread of peaks comes from the random
        // amount.
        rig.start (60, 1.0f);
        const auto peak = peakOf (rig.render (12000, 0));
        lowest = std::min (lowest, peak);
        highest = std::max (highest, peak);
    }

    EXPECT_LT (lowest, 0.1f);
    EXPECT_GT (highest, 0.6f);
}

TEST (TriggerVariation, PitchReleaseRangeReachesBeyondTheParameter)
{
    // 250 ms with range +1 can reach the engine's 2000 ms bound.
    PartEngineSettings s;
    s.pitchReleaseMs = 250.0f;
    s.pitchReleaseRange = RandomRange::fromParameter (1.0f);
    juce::Random random (11);
    float longest = 0.0f;

    for (int i = 0; i < 500; ++i)
    {
        // Goes through drawOffsets, which supplies the bounds itself, so the 2000 ms limit tested
        // is the engine's.
        const auto ms = s.pitchReleaseMs + TriggerVariation::drawOffsets (random, s).pitchRelease;
        ASSERT_GE (ms, 250.0f);
        ASSERT_LE (ms, 2000.0f);
        longest = std::max (longest, ms);
    }
    EXPECT_GT (longest, 1900.0f);
}
