#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// 15 Hz second-order Butterworth high-pass on every output channel, removing the
// DC that asymmetric FM and feedback can leave behind.
class OutputHighPass
{
public:
    OutputHighPass();

    void prepare (double sampleRate, int numChannels);

    // Filters one channel in place, then snaps tiny filter states to zero.
    void process (int channel, float* samples, int numSamples) noexcept;

    // The same for two channels at once: each sample of a channel waits on the
    // one before, so two channels side by side take hardly longer than one.
    void process (int firstChannel, float* first, int secondChannel, float* second, int numSamples) noexcept;

    // True when the channel's filter has come to rest: its state is zero, so
    // silence in gives silence out and the channel needs no processing.
    bool isResting (int channel) const noexcept;

    static bool isSilent (const float* samples, int numSamples) noexcept;

    static constexpr float cutoffHz = 15.0f;

private:
    // The framework's second-order IIR filter in transposed direct form II,
    // with the same operations in the same order: step gives its output for
    // one input sample and moves its state on.
    struct State
    {
        float lv1 = 0.0f, lv2 = 0.0f;
    };

    struct Coefficients
    {
        float b0, b1, b2, a1, a2;
    };

    static float step (float input, State& s, const Coefficients& c) noexcept
    {
        const auto output = (input * c.b0) + s.lv1;
        s.lv1 = (input * c.b1) - (output * c.a1) + s.lv2;
        s.lv2 = (input * c.b2) - (output * c.a2);
        return output;
    }

    Coefficients rawCoefficients() const noexcept
    {
        const auto* c = coefficients->getRawCoefficients();
        return { c[0], c[1], c[2], c[3], c[4] };
    }

    bool isChannel (int channel) const noexcept { return channel >= 0 && channel < (int) states.size(); }
    void finish (int channel, bool silentInput, const float* samples, int numSamples) noexcept;

    double sampleRate = 44100.0;
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    std::vector<State> states;
    std::vector<char> resting;
};
