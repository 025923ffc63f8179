#pragma once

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
                value = curve (std::clamp (1.0 - (double) position * step, 0.0, 1.0), exponent);
            ++position;
        }
    }

    return finished ? 0.0f : (float) std::clamp (value, 0.0, 1.0);
}
