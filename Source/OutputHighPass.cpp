#include "OutputHighPass.h"

OutputHighPass::OutputHighPass()
    : coefficients (juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, cutoffHz))
{
}

void OutputHighPass::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    *coefficients = *juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, cutoffHz);

    filters.clear();
    for (int channel = 0; channel < numChannels; ++channel)
        filters.emplace_back (coefficients);

    for (auto& filter : filters)
        filter.reset();
}

void OutputHighPass::process (int channel, float* samples, int numSamples) noexcept
{
    if (channel < 0 || channel >= (int) filters.size())
        return;

    auto& filter = filters[(size_t) channel];

    for (int i = 0; i < numSamples; ++i)
        samples[i] = filter.processSample (samples[i]);

    filter.snapToZero();
}
