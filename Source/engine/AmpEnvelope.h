#pragma once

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
