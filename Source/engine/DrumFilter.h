#pragma once

#include "FastMath.h"

#include <algorithm>
#include <cmath>

// Topology-preserving state-variable filter whose band-pass integrator is
// saturated by tanh (gain 1.05), which keeps self-oscillation bounded at high
// resonance. The cutoff may move every sample (its smoother and the envelope
// modulation), so the coefficients follow it sample by sample.
struct DrumFilter
{
    enum Mode { lowPass = 0, highPass = 1, bandPass = 2, notch = 3 };

    // One sample: x through the filter at cutoffHz (already clamped to its range)
    // and resonance 0 to 1, returning the output of the given mode.
    float process (float x, float cutoffHz, float resonance, int mode, double sampleRate) noexcept;

    void reset() noexcept { state1 = state2 = 0.0f; }

    float state1 = 0.0f;
    float state2 = 0.0f;

private:
    void updateCoefficients (float cutoffHz, float resonance, double sampleRate) noexcept;

    // The coefficients only change when their inputs do; most sounds hold a
    // steady cutoff between glides, so one tan per change is enough.
    float lastCutoff = -1.0f, lastResonance = -1.0f;
    double lastSampleRate = 0.0;
    double halfPeriod = 0.0, damping = 2.0; // T / 2 with T rounded to float; 1 / Q
    float g = 0.0f, h = 0.0f;
    // (1 / Q + g) h: with it, state1 reaches hp through one multiply, which
    // shortens the chain each sample waits on.
    float state1Gain = 0.0f;
};

inline void DrumFilter::updateCoefficients (float cutoffHz, float resonance, double sampleRate) noexcept
{
    constexpr double pi = 3.14159265358979323846;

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
    g = (float) gD;
    const auto hD = 1.0 / (1.0 + damping * gD + gD * gD);
    h = (float) hD;
    state1Gain = (float) ((damping + gD) * hD);
}

inline float DrumFilter::process (float x, float cutoffHz, float resonance, int mode, double sampleRate) noexcept
{
    if (cutoffHz != lastCutoff || resonance != lastResonance || sampleRate != lastSampleRate)
        updateCoefficients (cutoffHz, resonance, sampleRate);

    const auto hp = (x - state2) * h - state1Gain * state1;
    const auto bp = FastMath::tanh (1.05f * (g * hp + state1));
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
