#pragma once

#include "AmpEnvelope.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>

// Single-segment decay from 1 to 0 that sweeps the carrier and can drive the
// filter. When looping it restarts after one sample of 0 at the end of each cycle.
struct PitchEnvelope
{
    void start (float releaseMs, double exponent, bool loop, double sampleRate) noexcept;

    // The value for the next sample, 0 to 1. When the caller has no use for the
    // value, only the envelope's position moves on.
    float nextValue (bool valueNeeded = true) noexcept;

    // nextValue for numSamples samples. Within a cycle a value follows from its
    // position alone, so a cycle's values are worked out several at a time.
    [[gnu::always_inline]] void nextValues (float* values, int numSamples, bool valueNeeded) noexcept;

    // The float that nextValue gives for a base 0 to 1 and a positive exponent
    // other than 1, by a log and exp free of library calls, or `undecided` in
    // the rare case where it cannot tell which float the library's curve gives.
    static constexpr float undecided = -1.0f;
    [[gnu::always_inline]] static float fastCurve (double base, double exponent) noexcept;

    bool active = false;
    bool finished = true;
    bool loop = false;
    int position = 0;
    float length = 0.0f; // samples
    double step = 0.0;   // 1 / length
    double exponent = 1.0;

private:
    // The curve moves the carrier's frequency, whose phase sums every error, so
    // it stays in double precision; exp (e log x) is that, and cheaper than pow.
    // Exponent 1 (a straight line, the default) needs neither, and gives x exactly.
    static double curve (double base, double curveExponent) noexcept
    {
        if (curveExponent == 1.0)
            return base;
        return base > 0.0 ? std::exp (curveExponent * std::log (base)) : 0.0;
    }

    double baseAt (int p) const noexcept { return std::clamp (1.0 - (double) p * step, 0.0, 1.0); }

    [[gnu::always_inline]] void curveValues (float* values, int count) const noexcept;
};

inline void PitchEnvelope::start (float releaseMs, double curveExponent, bool shouldLoop, double sampleRate) noexcept
{
    length = (float) ((double) releaseMs * sampleRate * 0.001);
    step = length > 0.0f ? 1.0 / (double) length : 0.0;
    exponent = curveExponent;
    loop = shouldLoop;
    active = true;
    finished = false;
    position = 0;
}

inline float PitchEnvelope::nextValue (bool valueNeeded) noexcept
{
    double value = 0.0;

    if (active)
    {
        if ((float) position > length || length == 0.0f)
        {
            active = loop;
            finished = ! loop;
            position = 0;
        }
        else
        {
            if (valueNeeded)
                value = curve (baseAt (position), exponent);
            ++position;
        }
    }

    return finished ? 0.0f : (float) std::clamp (value, 0.0, 1.0);
}

inline float PitchEnvelope::fastCurve (double base, double curveExponent) noexcept
{
    // The library's exp and log are within 1 ulp (2.2e-16), these within 5e-16
    // and 1e-15 (relative), and each side rounds exponent * log (base) once. A
    // relative error in that product, times |exponent * log (base)| (at most 200
    // here), is one in the power: the two powers differ by under 4e-13, relative,
    // so the library's lies between value * (1 -+ margin). Rounding to float is
    // monotonic: where both ends round to the same float, the library's does
    // too. Below e^-200, both round to 0.
    constexpr double margin = 1e-11, lowestLog = -200.0;
    const auto logOfPower = curveExponent * FastMath::log (base);
    const auto power = logOfPower > lowestLog ? FastMath::exp (std::max (logOfPower, lowestLog)) : 0.0;
    const auto value = base > 0.0 ? power : 0.0;
    const auto low = (float) std::clamp (value * (1.0 - margin), 0.0, 1.0);
    const auto high = (float) std::clamp (value * (1.0 + margin), 0.0, 1.0);
    return low == high ? low : undecided;
}

inline void PitchEnvelope::curveValues (float* values, int count) const noexcept
{
    if (exponent == 1.0)
    {
        for (int i = 0; i < count; ++i)
            values[i] = (float) baseAt (position + i);
        return;
    }

    int undecidedValues = 0;
    for (int i = 0; i < count; ++i)
    {
        values[i] = fastCurve (baseAt (position + i), exponent);
        undecidedValues += values[i] == undecided;
    }

    // Counted first, several values at a time: mostly there are none.
    if (undecidedValues > 0)
        for (int i = 0; i < count; ++i)
            if (values[i] == undecided)
                values[i] = (float) std::clamp (curve (baseAt (position + i), exponent), 0.0, 1.0);
}

inline void PitchEnvelope::nextValues (float* values, int numSamples, bool valueNeeded) noexcept
{
    for (int n = 0; n < numSamples;)
    {
        // The positions left in the cycle; the sample that ends it, or one
        // beyond the reach of positionsLeftIn, goes through nextValue.
        const auto count = active && length > 0.0f
                               ? std::min (numSamples - n, AmpEnvelope::positionsLeftIn (length, position))
                               : 0;
        if (count == 0)
        {
            values[n++] = nextValue (valueNeeded);
            continue;
        }

        if (valueNeeded)
            curveValues (values + n, count);
        else
            std::fill (values + n, values + n + count, 0.0f);

        n += count;
        position += count;
    }
}
