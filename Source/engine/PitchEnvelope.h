#pragma once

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
};
