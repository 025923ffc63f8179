#pragma once

#include "EnvelopeCurve.h"

#include <algorithm>
#include <cmath>

// Attack/release amplitude envelope of one hit, counted in samples from the
// trigger. There is no sustain stage: a hit ends exactly when its release has run.
struct AmpEnvelope
{
    void start (float attackMs, float releaseMs, double attackExponent, double releaseExponent,
                double sampleRate) noexcept;

    // The value for the next sample, 0 to 1. The sample on which the release ends
    // gives 0 and sets the finished flag.
    float nextValue() noexcept;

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

inline float AmpEnvelope::nextValue() noexcept
{
    double value = 0.0;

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
            value = amplitudeCurve ((double) position * attackStep, attackExponent);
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
        }
        else
        {
            const auto linear = std::clamp (1.0 - (double) position * releaseStep, 0.0, 1.0);
            value = amplitudeCurve (linear, releaseExponent);
            ++position;
        }
    }

    return finished ? 0.0f : (float) std::clamp (value, 0.0, 1.0);
}
