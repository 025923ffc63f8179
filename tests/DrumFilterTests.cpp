#include "engine/DrumFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double pi = 3.14159265358979323846;

struct Response
{
    double gain;  // steady-state output RMS over input RMS
    float peak;   // largest output magnitude seen
    bool finite;
};

// Drives the filter with a sine and measures the settled output.
Response sineResponse (float frequency, float cutoff, float resonance, int mode, float amplitude = 0.1f)
{
    DrumFilter filter;
    const int settle = 24000, measure = 24000;
    double inSum = 0.0, outSum = 0.0;
    float peak = 0.0f;
    bool finite = true;

    for (int n = 0; n < settle + measure; ++n)
    {
        const auto x = amplitude * (float) std::sin (2.0 * pi * frequency * n / sampleRate);
        const auto y = filter.process (x, cutoff, resonance, mode, sampleRate);
        finite = finite && std::isfinite (y);
        peak = std::max (peak, std::abs (y));

        if (n >= settle)
        {
            inSum += (double) x * x;
            outSum += (double) y * y;
        }
    }

    return { std::sqrt (outSum / inSum), peak, finite };
}

double decibels (double gain) { return 20.0 * std::log10 (gain); }
}

TEST (DrumFilter, LowPassBlocksAndHighPassPassesFarAboveTheCutoff)
{
    // A second-order low-pass 4.3 octaves above its cutoff: about -52 dB.
    EXPECT_LT (decibels (sineResponse (8000.0f, 400.0f, 0.0f, DrumFilter::lowPass).gain), -40.0);
    EXPECT_NEAR (decibels (sineResponse (8000.0f, 400.0f, 0.0f, DrumFilter::highPass).gain), 0.0, 0.5);
}

TEST (DrumFilter, OpenLowPassPassesAndClosedHighPassBlocks)
{
    EXPECT_NEAR (decibels (sineResponse (100.0f, 18000.0f, 0.0f, DrumFilter::lowPass).gain), 0.0, 0.5);
    EXPECT_LT (decibels (sineResponse (100.0f, 18000.0f, 0.0f, DrumFilter::highPass).gain), -40.0);
}

TEST (DrumFilter, NotchFarFromTheSignalGivesHalfTheAmplitude)
{
    // Only one of the low-pass and high-pass halves carries the signal, each weighted 0.5.
    EXPECT_NEAR (sineResponse (8000.0f, 400.0f, 0.0f, DrumFilter::notch).gain, 0.5, 0.02);
    EXPECT_NEAR (sineResponse (100.0f, 18000.0f, 0.0f, DrumFilter::notch).gain, 0.5, 0.02);
}

TEST (DrumFilter, BandPassPeaksAtItsCutoff)
{
    const auto atCutoff = sineResponse (2000.0f, 2000.0f, 0.3f, DrumFilter::bandPass).gain;
    EXPECT_GT (atCutoff, 4.0 * sineResponse (200.0f, 2000.0f, 0.3f, DrumFilter::bandPass).gain);
    EXPECT_GT (atCutoff, 4.0 * sineResponse (20000.0f, 2000.0f, 0.3f, DrumFilter::bandPass).gain);
}

TEST (DrumFilter, LowCutoffsRingAtTheCutoffInsteadOfDecaying)
{
    // The band-pass integrator's gain of 1.05 outweighs the damping when
    // g / Q < 0.05 / 2.05 (below about 190 Hz at 48 kHz with resonance 0): once
    // excited, the filter rings at its cutoff, held in bounds by the tanh. The
    // low kicks are built on this.
    DrumFilter filter;
    std::vector<float> out;
    for (int n = 0; n < 96000; ++n)
    {
        const auto x = n < 480 ? (float) std::sin (2.0 * pi * 1000.0 * n / sampleRate) : 0.0f;
        out.push_back (filter.process (x, 40.0f, 0.0f, DrumFilter::lowPass, sampleRate));
    }

    float lateAmplitude = 0.0f;
    int crossings = 0;
    for (size_t n = 48000; n < out.size(); ++n)
    {
        ASSERT_TRUE (std::isfinite (out[n]));
        lateAmplitude = std::max (lateAmplitude, std::abs (out[n]));
        crossings += (out[n - 1] < 0.0f && out[n] >= 0.0f) ? 1 : 0;
    }

    EXPECT_GT (lateAmplitude, 1.0f);
    EXPECT_LT (lateAmplitude, 1000.0f);
    // The saturated cycle runs below the cutoff itself: a low, steady tone.
    EXPECT_GE (crossings, 5);
    EXPECT_LE (crossings, 45);
}

TEST (DrumFilter, FullResonanceStaysBoundedInEveryMode)
{
    // Q = 10 driven at full scale right at the cutoff: the saturating band-pass
    // integrator keeps every output finite and bounded.
    for (int mode = 0; mode < 4; ++mode)
    {
        for (const auto cutoff : { 40.0f, 1000.0f, 18000.0f })
        {
            const auto response = sineResponse (cutoff, cutoff, 1.0f, mode, 1.0f);
            EXPECT_TRUE (response.finite) << "mode " << mode << " cutoff " << cutoff;
            EXPECT_LT (response.peak, 30.0f) << "mode " << mode << " cutoff " << cutoff;
        }
    }
}

TEST (DrumFilter, UnknownModeIsSilentAndResetClearsState)
{
    DrumFilter filter;
    EXPECT_EQ (filter.process (1.0f, 1000.0f, 0.5f, 7, sampleRate), 0.0f);
    EXPECT_NE (filter.state1, 0.0f);
    filter.reset();
    EXPECT_EQ (filter.state1, 0.0f);
    EXPECT_EQ (filter.state2, 0.0f);
}

TEST (DrumFilter, RunCoefficientsEqualThoseWorkedOutSampleBySample)
{
    // A moving cutoff (worked out side by side) with a moving and a steady
    // resonance, a steady cutoff, and cutoffs beyond the tan series' reach at a
    // low sample rate.
    struct Case
    {
        float fromHz, toHz, resonance;
        bool resonanceMoves;
        double rate;
    };
    for (const auto& c : { Case { 200.0f, 9000.0f, 0.7f, true, 48000.0 }, Case { 300.0f, 5000.0f, 0.45f, false, 96000.0 },
                           Case { 1500.0f, 1500.0f, 0.3f, false, 44100.0 }, Case { 4000.0f, 18000.0f, 0.5f, true, 22050.0 } })
    {
        constexpr int length = 64;
        float cutoffs[length], resonances[length];
        for (int i = 0; i < length; ++i)
        {
            cutoffs[i] = c.fromHz + (c.toHz - c.fromHz) * (float) i / (float) (length - 1);
            resonances[i] = c.resonance + (c.resonanceMoves ? 0.001f * (float) (i % 3) : 0.0f);
        }

        DrumFilter runFilter, sampleFilter;
        DrumFilter::CoefficientRun<length> run;
        runFilter.coefficientsFor (cutoffs, resonances, length, c.rate, run);

        for (int i = 0; i < length; ++i)
        {
            const auto expected = sampleFilter.coefficientsFor (cutoffs[i], resonances[i], c.rate);
            const auto actual = run[i];
            EXPECT_EQ (actual.g, expected.g) << c.fromHz << " sample " << i;
            EXPECT_EQ (actual.h, expected.h) << c.fromHz << " sample " << i;
            EXPECT_EQ (actual.state1Gain, expected.state1Gain) << c.fromHz << " sample " << i;
            EXPECT_EQ (actual.saturatorGain, expected.saturatorGain) << c.fromHz << " sample " << i;
        }
    }
}
