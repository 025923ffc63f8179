#pragma once

// Topology-preserving state-variable filter whose band-pass integrator is
// saturated by tanh (gain 1.05), which keeps self-oscillation bounded at high
// resonance. Coefficients are recomputed for every sample because the cutoff
// moves per sample with its smoother and the envelope modulation.
struct DrumFilter
{
    enum Mode { lowPass = 0, highPass = 1, bandPass = 2, notch = 3 };

    // One sample: x through the filter at cutoffHz (already clamped to its range)
    // and resonance 0 to 1, returning the output of the given mode.
    float process (float x, float cutoffHz, float resonance, int mode, double sampleRate) noexcept;

    void reset() noexcept { state1 = state2 = 0.0f; }

    float state1 = 0.0f;
    float state2 = 0.0f;

private:
    void updateCoefficients (float cutoffHz, float resonance, double sampleRate) noexcept;

    // The coefficients only change when their inputs do; most sounds hold a
    // steady cutoff between glides, so one tan per change is enough.
    float lastCutoff = -1.0f, lastResonance = -1.0f;
    double lastSampleRate = 0.0;
    double halfPeriod = 0.0, damping = 2.0; // T / 2 with T rounded to float; 1 / Q
    float g = 0.0f, r2 = 0.0f, h = 0.0f;
};
