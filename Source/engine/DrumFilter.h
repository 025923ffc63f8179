#pragma once

#include "FastMath.h"

#include <algorithm>
#include <cmath>

// Topology-preserving state-variable filter whose band-pass integrator is
// saturated by tanh (gain 1.05), which keeps self-oscillation bounded at high
// resonance. The cutoff may move every sample (its smoother and the envelope
// modulation), so the coefficients follow it sample by sample; they are worked
// out apart from the filtering itself, so that a caller can compute a run of
// them ahead of the recursion, which has to go one sample after another.
struct DrumFilter
{
    enum Mode { lowPass = 0, highPass = 1, bandPass = 2, notch = 3 };

    struct Coefficients
    {
        float g = 0.0f, h = 0.0f;
        float state1Gain = 0.0f;    // (1 / Q + g) h, state1's share of hp
        float saturatorGain = 0.0f; // 1.05 h
    };

    // The coefficients for cutoffHz (already clamped to its range) and resonance
    // 0 to 1. They are worked out again only when an input differs from the
    // previous call's; most sounds hold a steady cutoff between glides.
    const Coefficients& coefficientsFor (float cutoffHz, float resonance, double sampleRate) noexcept;

    // One sample: x through the filter, returning the output of the given mode.
    float process (float x, const Coefficients&, int mode) noexcept;

    float process (float x, float cutoffHz, float resonance, int mode, double sampleRate) noexcept
    {
        return process (x, coefficientsFor (cutoffHz, resonance, sampleRate), mode);
    }

    void reset() noexcept { state1 = state2 = 0.0f; }

    float state1 = 0.0f;
    float state2 = 0.0f;

private:
    float lastCutoff = -1.0f, lastResonance = -1.0f;
    double lastSampleRate = 0.0;
    double halfPeriod = 0.0, damping = 2.0; // T / 2 with T rounded to float; 1 / Q
    Coefficients coefficients;
};

inline const DrumFilter::Coefficients& DrumFilter::coefficientsFor (float cutoffHz, float resonance,
                                                                    double sampleRate) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    if (cutoffHz == lastCutoff && resonance == lastResonance && sampleRate == lastSampleRate)
        return coefficients;

    if (sampleRate != lastSampleRate)
    {
        lastSampleRate = sampleRate;
        halfPeriod = (double) (float) (1.0 / sampleRate) / 2.0;
    }

    if (resonance != lastResonance)
    {
        lastResonance = resonance;
        const auto r = (double) std::clamp (resonance, 0.0f, 1.0f);
        damping = 1.0 / (r * r * 9.5 + 0.5);
    }

    lastCutoff = cutoffHz;

    // Prewarped integrator gain: (2 / T) tan (pi f T) (T / 2) = tan (pi f / fs).
    const auto gD = FastMath::tan (2.0 * pi * (double) cutoffHz * halfPeriod);
    const auto hD = 1.0 / (1.0 + damping * gD + gD * gD);
    coefficients = { (float) gD, (float) hD, (float) ((damping + gD) * hD), (float) (1.05 * hD) };
    return coefficients;
}

inline float DrumFilter::process (float x, const Coefficients& c, int mode) noexcept
{
    const auto g = c.g;
    const auto hp = (x - state2) * c.h - c.state1Gain * state1;
    // The saturator's input 1.05 (g hp + state1) written without hp, since
    // 1 - g (1 / Q + g) h = h: each sample waits on this chain, so it is kept short.
    const auto bp = FastMath::tanh (c.saturatorGain * (g * (x - state2) + state1));
    state1 = g * hp + bp;
    const auto lp = g * bp + state2;
    state2 = g * bp + lp;

    switch (mode)
    {
        case lowPass:  return lp;
        case highPass: return hp;
        case bandPass: return bp;
        case notch:    return (float) (0.5 * (double) lp + 0.5 * (double) hp);
        default:       return 0.0f;
    }
}
