#include "OutputHighPass.h"

#include "engine/Lanes.h"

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

    resting.assign ((size_t) numChannels, 1);
}

VELMORIN_RENDER_CLONES
bool OutputHighPass::isSilent (const float* samples, int numSamples) noexcept
{
    // A sounding block mostly shows it at its first sample; the rest is
    // counted rather than left early, which the compiler does several at a time.
    if (numSamples > 0 && samples[0] != 0.0f)
        return false;
    int sounding = 0;
    for (int i = 0; i < numSamples; ++i)
        sounding += samples[i] != 0.0f;
    return sounding == 0;
}

bool OutputHighPass::isResting (int channel) const noexcept
{
    return channel >= 0 && channel < (int) resting.size() && resting[(size_t) channel] != 0;
}

void OutputHighPass::process (int channel, float* samples, int numSamples) noexcept
{
    if (channel < 0 || channel >= (int) filters.size())
        return;

    auto& filter = filters[(size_t) channel];
    const auto silentInput = isSilent (samples, numSamples);

    // The block form keeps the state in registers, and snaps it to zero after.
    juce::dsp::AudioBlock<float> block (&samples, 1, (size_t) numSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    // Two or more silent outputs from silent input leave both state values of the
    // transposed direct form at zero.
    resting[(size_t) channel] = silentInput && numSamples >= 2 && isSilent (samples, numSamples);
}
