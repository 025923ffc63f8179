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

    // The level at a point. Apart from nextPoint, so that a caller can step the
    // envelope through a run of samples first and then work out their levels
    // side by side.
    static float levelAt (CurvePoint) noexcept;

    // The level for the next sample, 0 to 1.
    float nextValue() noexcept { return levelAt (nextPoint()); }

    bool isFinished() const noexcept { return finished; }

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

inline float AmpEnvelope::levelAt (CurvePoint point) noexcept
{
    // Exponent 1 (a straight line, the default) needs no pow. The level only
    // scales the output, so single precision is plenty.
    const auto level = point.exponent == 1.0f ? point.base : FastMath::pow (point.base, point.exponent);
    return std::min (level, 1.0f); // the attack's last base may round above 1
}
