/*
 * Filters one sample per call into a low-pass, high-pass, band-pass or notch output. Coefficients
 * are recomputed only when cutoff, resonance or sample rate changes. Two integrator states carry
 * over between calls, so samples must come in order.
 */
#include "DrumFilter.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

void DrumFilter::updateCoefficients (float cutoffHz, float resonance, double sampleRate) noexcept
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
        // Resonance 0 gives 1 / 0.5 = 2, resonance 1 gives 1 / 10 = 0.1.
        damping = 1.0 / (r * r * 9.5 + 0.5);
        r2 = (float) damping;
    }

    lastCutoff = cutoffHz;

    // Prewarped integrator gain: (2 / T) tan (pi f T) (T / 2) = tan (pi f / fs).
    const auto gD = FastMath::tan (2.0 * pi * (double) cutoffHz * halfPeriod);
    g = (float) gD;
    h = (float) (1.0 / (1.0 + damping * gD + gD * gD));
}

float DrumFilter::process (float x, float cutoffHz, float resonance, int mode, double sampleRate) noexcept
{
    if (cutoffHz != lastCutoff || resonance != lastResonance || sampleRate != lastSampleRate)
        updateCoefficients (cutoffHz, resonance, sampleRate);

    // h solves the feedback loop in closed form, as if bp were not saturated.
    const auto hp = (x - (r2 + g) * state1 - state2) * h;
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
        // An unknown mode gives silence, though both states have already advanced.
        default:       return 0.0f;
    }
}
