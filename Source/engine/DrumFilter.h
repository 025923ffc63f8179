#pragma once

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// Topology-preserving state-variable filter whose band-pass integrator is
// saturated by tanh (gain 1.05), which keeps self-oscillation bounded at high
// resonance. The cutoff may move every sample (its smoother and the envelope
// modulation), so the coefficients follow it sample by sample; they are worked
// out apart from the filtering itself, so that a caller can compute a run of
// them ahead of the recursion, which has to go one sample after another.
struct DrumFilter
{
    enum Mode { lowPass = 0, highPass = 1, bandPass = 2, notch = 3 };

    // Of any lane type of Lanes.h: several filters' coefficients side by side.
    template <typename Float>
    struct CoefficientsOf
    {
        Float g {}, h {};
        Float state1Gain {};    // (1 / Q + g) h, state1's share of hp
        Float saturatorGain {}; // 1.05 h
    };

    using Coefficients = CoefficientsOf<float>;

    // Each lane's mode, as one mask per mode; no mask set gives silence.
    template <typename Float>
    struct ModeOf
    {
        using Mask = decltype (Float {} < Float {});
        Mask lowPass {}, highPass {}, bandPass {}, notch {};
        // Whether any lane's notch mask is set: the notch, in double precision,
        // is the costliest output, and most blocks of lanes have no use for it.
        bool anyNotch = false;

        void set (int lane, int mode) noexcept
        {
            Lanes::setLane (lowPass, lane, mode == DrumFilter::lowPass);
            Lanes::setLane (highPass, lane, mode == DrumFilter::highPass);
            Lanes::setLane (bandPass, lane, mode == DrumFilter::bandPass);
            Lanes::setLane (notch, lane, mode == DrumFilter::notch);

            anyNotch = false;
            for (int i = 0; i < Lanes::widthOf<Float>; ++i)
                anyNotch = anyNotch || Lanes::lane (notch, i);
        }
    };

    // The coefficients for cutoffHz (already clamped to its range) and resonance
    // 0 to 1. They are worked out again only when an input differs from the
    // previous call's; most sounds hold a steady cutoff between glides.
    const Coefficients& coefficientsFor (float cutoffHz, float resonance, double sampleRate) noexcept;

    // The coefficients of a run of samples, an array each, so that a moving
    // cutoff's can be worked out several samples at a time.
    template <std::size_t maxLength>
    struct CoefficientRun
    {
        float g[maxLength], h[maxLength], state1Gain[maxLength], saturatorGain[maxLength];

        void set (int i, const Coefficients& c) noexcept
        {
            g[i] = c.g;
            h[i] = c.h;
            state1Gain[i] = c.state1Gain;
            saturatorGain[i] = c.saturatorGain;
        }

        Coefficients operator[] (int i) const noexcept { return { g[i], h[i], state1Gain[i], saturatorGain[i] }; }
    };

    // The same values as coefficientsFor, for numSamples samples at once.
    // Inlined, so that a caller built for several processors has it built for each.
    template <std::size_t maxLength>
    [[gnu::always_inline]] void coefficientsFor (const float* cutoffHz, const float* resonance, int numSamples, double sampleRate,
                          CoefficientRun<maxLength>& run) noexcept;

    // One sample: x through the filter, returning the output of the given mode.
    float process (float x, const Coefficients&, int mode) noexcept;

    // The same for any lane type, with the states held by the caller; inlined
    // like coefficientsFor.
    template <typename Float>
    [[gnu::always_inline]] static Float step (const Float& x, const CoefficientsOf<Float>&, const ModeOf<Float>&,
                                              Float& state1, Float& state2) noexcept;

    float process (float x, float cutoffHz, float resonance, int mode, double sampleRate) noexcept
    {
        return process (x, coefficientsFor (cutoffHz, resonance, sampleRate), mode);
    }

    void reset() noexcept { state1 = state2 = 0.0f; }

    float state1 = 0.0f;
    float state2 = 0.0f;

private:
    static double halfPeriodOf (double sampleRate) noexcept { return (double) (float) (1.0 / sampleRate) / 2.0; }
    static double dampingFor (float resonance) noexcept;
    static Coefficients coefficientsFrom (double g, double damping) noexcept;

    float lastCutoff = -1.0f, lastResonance = -1.0f;
    double lastSampleRate = 0.0;
    double halfPeriod = 0.0, damping = 2.0; // T / 2 with T rounded to float; 1 / Q
    Coefficients coefficients;
};

inline double DrumFilter::dampingFor (float resonance) noexcept
{
    const auto r = (double) std::clamp (resonance, 0.0f, 1.0f);
    return 1.0 / (r * r * 9.5 + 0.5);
}

// g is the prewarped integrator gain: (2 / T) tan (pi f T) (T / 2) = tan (pi f / fs).
inline DrumFilter::Coefficients DrumFilter::coefficientsFrom (double g, double damping) noexcept
{
    const auto h = 1.0 / (1.0 + damping * g + g * g);
    return { (float) g, (float) h, (float) ((damping + g) * h), (float) (1.05 * h) };
}

inline const DrumFilter::Coefficients& DrumFilter::coefficientsFor (float cutoffHz, float resonance,
                                                                    double sampleRate) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    if (cutoffHz == lastCutoff && resonance == lastResonance && sampleRate == lastSampleRate)
        return coefficients;

    if (sampleRate != lastSampleRate)
    {
        lastSampleRate = sampleRate;
        halfPeriod = halfPeriodOf (sampleRate);
    }

    if (resonance != lastResonance)
    {
        lastResonance = resonance;
        damping = dampingFor (resonance);
    }

    lastCutoff = cutoffHz;
    coefficients = coefficientsFrom (FastMath::tan (2.0 * pi * (double) cutoffHz * halfPeriod), damping);
    return coefficients;
}

template <std::size_t maxLength>
inline void DrumFilter::coefficientsFor (const float* cutoffHz, const float* resonance, int numSamples, double sampleRate,
                                  CoefficientRun<maxLength>& run) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    // Counted rather than and-ed, which the compiler does several samples at a time.
    int cutoffChanges = 0, resonanceChanges = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        cutoffChanges += cutoffHz[i] != cutoffHz[0];
        resonanceChanges += resonance[i] != resonance[0];
    }
    const auto steadyCutoff = cutoffChanges == 0, steadyResonance = resonanceChanges == 0;

    if (steadyCutoff && steadyResonance)
    {
        const auto c = coefficientsFor (cutoffHz[0], resonance[0], sampleRate);
        for (int i = 0; i < numSamples; ++i)
            run.set (i, c);
        return;
    }

    const auto runHalfPeriod = halfPeriodOf (sampleRate);

    // A cutoff beyond the series' reach needs the library. Counted, not a
    // running maximum, which would wait on each sample in turn.
    int beyondReach = 0;
    for (int i = 0; i < numSamples; ++i)
        beyondReach += 2.0 * pi * (double) cutoffHz[i] * runHalfPeriod >= FastMath::tanNear0Limit;

    if (beyondReach > 0)
    {
        for (int i = 0; i < numSamples; ++i)
            run.set (i, coefficientsFor (cutoffHz[i], resonance[i], sampleRate));
        return;
    }

    // A moving cutoff with a steady resonance (the common case) needs its
    // damping once.
    const auto steadyDamping = dampingFor (resonance[0]);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto g = FastMath::tanNear0 (2.0 * pi * (double) cutoffHz[i] * runHalfPeriod);
        run.set (i, coefficientsFrom (g, steadyResonance ? steadyDamping : dampingFor (resonance[i])));
    }
}

inline float DrumFilter::process (float x, const Coefficients& c, int mode) noexcept
{
    ModeOf<float> modeMasks;
    modeMasks.set (0, mode);
    return step (x, c, modeMasks, state1, state2);
}

template <typename Float>
inline Float DrumFilter::step (const Float& x, const CoefficientsOf<Float>& c, const ModeOf<Float>& mode,
                               Float& state1, Float& state2) noexcept
{
    const auto g = c.g;
    const auto hp = (x - state2) * c.h - c.state1Gain * state1;
    // The saturator's input 1.05 (g hp + state1) written without hp, since
    // 1 - g (1 / Q + g) h = h: each sample waits on this chain, so it is kept short.
    const auto bp = FastMath::tanh (c.saturatorGain * (g * (x - state2) + state1));
    state1 = g * hp + bp;
    const auto lp = g * bp + state2;
    state2 = g * bp + lp;

    // Every lane works out every mode it might need; its masks pick one.
    Float notch {};
    if (mode.anyNotch)
        notch = Lanes::toFloat (0.5 * Lanes::toDouble (lp) + 0.5 * Lanes::toDouble (hp));
    return Lanes::select (mode.lowPass, lp,
                          Lanes::select (mode.highPass, hp,
                                         Lanes::select (mode.bandPass, bp,
                                                        Lanes::select (mode.notch, notch, Float {}))));
}
