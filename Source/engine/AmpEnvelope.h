#pragma once

#include "FastMath.h"

#include <algorithm>
#include <cmath>

// Attack/release amplitude envelope of one hit, counted in samples from the
// trigger. There is no sustain stage: a hit ends exactly when its release has run.
struct AmpEnvelope
{
    void start (float attackMs, float releaseMs, double attackExponent, double releaseExponent,
                double sampleRate) noexcept;

    // A sample's level is base ^ exponent (base 0 to 1, exponent >= 1), at most 1.
    struct CurvePoint
    {
        float base, exponent;
    };

    // Moves on one sample and gives its point on the curve. The sample on which
    // the release ends gives a level of 0 and sets the finished flag.
    CurvePoint nextPoint() noexcept;

    // nextPoint for up to maxSamples samples, stopping after the one that
    // finishes the envelope; returns how many it gave. Within a stage a point
    // follows from its position alone, so a stage's samples are worked out
    // several at a time. The points' bases and exponents go to two arrays,
    // which the caller's passes then read several at a time.
    int nextPoints (float* bases, float* exponents, int maxSamples) noexcept;

    // The level at a point. Apart from nextPoint, so that a caller can step the
    // envelope through a run of samples first and then work out their levels
    // side by side.
    static float levelAt (float base, float exponent) noexcept;
    static float levelAt (CurvePoint point) noexcept { return levelAt (point.base, point.exponent); }

    // The level for the next sample, 0 to 1.
    float nextValue() noexcept { return levelAt (nextPoint()); }

    bool isFinished() const noexcept { return finished; }

    // Whether every point's exponent is 1, so that its level is its base (at
    // most 1): the default curves, whose levels need no pow.
    bool isStraight() const noexcept { return (float) attackExponent == 1.0f && (float) releaseExponent == 1.0f; }

    // How many positions from `position` on lie within a stage of the given
    // length, that is (float) p <= length: positions below 2^24 are exact as
    // floats, so that is up to floor (length). For longer (or NaN) lengths, 0:
    // the caller goes sample by sample.
    static int positionsLeftIn (float length, int position) noexcept;

    bool attackActive = false;
    bool releaseActive = false;
    bool finished = true;
    int position = 0;
    float attackLength = 0.0f;  // samples
    float releaseLength = 0.0f; // samples
    double attackStep = 0.0, releaseStep = 0.0; // 1 / length
    double attackExponent = 1.0;
    double releaseExponent = 1.0;
};

inline void AmpEnvelope::start (float attackMs, float releaseMs, double attackExp, double releaseExp,
                         double sampleRate) noexcept
{
    attackLength = (float) ((double) attackMs * sampleRate * 0.001);
    releaseLength = (float) ((double) releaseMs * sampleRate * 0.001);
    attackStep = attackLength > 0.0f ? 1.0 / (double) attackLength : 0.0;
    releaseStep = releaseLength > 0.0f ? 1.0 / (double) releaseLength : 0.0;
    attackExponent = attackExp;
    releaseExponent = releaseExp;
    attackActive = true;
    releaseActive = false;
    finished = false;
    position = 0;
}

inline AmpEnvelope::CurvePoint AmpEnvelope::nextPoint() noexcept
{
    CurvePoint point { 0.0f, 1.0f };

    if (attackActive)
    {
        if ((float) position > attackLength || attackLength == 0.0f)
        {
            // The sample that ends the attack already carries the first release value.
            attackActive = false;
            releaseActive = true;
            position = 0;
        }
        else
        {
            point = { (float) ((double) position * attackStep), (float) attackExponent };
            ++position;
        }
    }

    if (releaseActive)
    {
        if ((float) position > releaseLength || releaseLength == 0.0f)
        {
            releaseActive = false;
            finished = true;
            position = 0;
            point = { 0.0f, 1.0f };
        }
        else
        {
            const auto linear = std::clamp (1.0 - (double) position * releaseStep, 0.0, 1.0);
            point = { (float) linear, (float) releaseExponent };
            ++position;
        }
    }

    return point;
}

inline float AmpEnvelope::levelAt (float base, float exponent) noexcept
{
    // Exponent 1 (a straight line, the default) needs no pow. The level only
    // scales the output, so single precision is plenty.
    const auto level = exponent == 1.0f ? base : FastMath::pow (base, exponent);
    return std::min (level, 1.0f); // the attack's last base may round above 1
}

inline int AmpEnvelope::positionsLeftIn (float length, int position) noexcept
{
    return length < 16777216.0f ? std::max (0, (int) length - position + 1) : 0;
}

inline int AmpEnvelope::nextPoints (float* bases, float* exponents, int maxSamples) noexcept
{
    int n = 0;

    while (n < maxSamples && ! finished)
    {
        int count = 0;

        if (attackActive && attackLength != 0.0f)
        {
            count = std::min (maxSamples - n, positionsLeftIn (attackLength, position));
            for (int i = 0; i < count; ++i)
                bases[n + i] = (float) ((double) (position + i) * attackStep);
            std::fill (exponents + n, exponents + n + count, (float) attackExponent);
        }
        else if (releaseActive && releaseLength != 0.0f)
        {
            count = std::min (maxSamples - n, positionsLeftIn (releaseLength, position));
            for (int i = 0; i < count; ++i)
                bases[n + i] = (float) std::clamp (1.0 - (double) (position + i) * releaseStep, 0.0, 1.0);
            std::fill (exponents + n, exponents + n + count, (float) releaseExponent);
        }

        n += count;
        position += count;

        // The sample that changes stage, or one beyond the reach of the above.
        if (count == 0)
        {
            const auto point = nextPoint();
            bases[n] = point.base;
            exponents[n++] = point.exponent;
        }
    }

    return n;
}
