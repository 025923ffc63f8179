/*
 * Steps a one-segment decay from 1 to 0, a sample per call: start fixes length and slope, and
 * nextValue reads the curve at position before moving it on.
 */
#include "PitchEnvelope.h"

#include "EnvelopeCurve.h"

#include <algorithm>
#include <cmath>

void PitchEnvelope::start (float releaseMs, double curveExponent, bool shouldLoop, double sampleRate) noexcept
{
    length = (float) ((double) releaseMs * sampleRate * 0.001);
    step = length > 0.0f ? 1.0 / (double) length : 0.0;
    exponent = curveExponent;
    loop = shouldLoop;
    active = true;
    finished = false;
    position = 0;
}

float PitchEnvelope::nextValue (bool valueNeeded) noexcept
{
    double value = 0.0;

    if (active)
    {
        // Strictly greater, so position == length still counts: with a length of 4800, positions 0
        // to 4800 give values first.
        if ((float) position > length || length == 0.0f)
        {
            active = loop;
            finished = ! loop;
            position = 0;
        }
        else
        {
            if (valueNeeded)
                value = pitchCurve (std::clamp (1.0 - (double) position * step, 0.0, 1.0), exponent);
            ++position;
        }
    }

    return finished ? 0.0f : (float) std::clamp (value, 0.0, 1.0);
}
