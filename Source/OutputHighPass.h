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

    // True when the channel's filter has come to rest: its state is zero, so
    // silence in gives silence out and the channel needs no processing.
    bool isResting (int channel) const noexcept;

    static bool isSilent (const float* samples, int numSamples) noexcept;

    static constexpr float cutoffHz = 15.0f;

private:
    double sampleRate = 44100.0;
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    std::vector<juce::dsp::IIR::Filter<float>> filters;
    std::vector<char> resting;
};
