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
    states.assign ((size_t) numChannels, {});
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
    return isChannel (channel) && resting[(size_t) channel] != 0;
}

void OutputHighPass::finish (int channel, bool silentInput, const float* samples, int numSamples) noexcept
{
    auto& state = states[(size_t) channel];
    juce::dsp::util::snapToZero (state.lv1);
    juce::dsp::util::snapToZero (state.lv2);

    // Two or more silent outputs from silent input leave both state values at zero.
    resting[(size_t) channel] = silentInput && numSamples >= 2 && isSilent (samples, numSamples);
}

void OutputHighPass::process (int channel, float* samples, int numSamples) noexcept
{
    if (! isChannel (channel))
        return;

    const auto silentInput = isSilent (samples, numSamples);
    const auto c = rawCoefficients();
    auto s = states[(size_t) channel];

    for (int i = 0; i < numSamples; ++i)
        samples[i] = step (samples[i], s, c);

    states[(size_t) channel] = s;
    finish (channel, silentInput, samples, numSamples);
}

void OutputHighPass::process (int firstChannel, float* first, int secondChannel, float* second, int numSamples) noexcept
{
    if (! isChannel (firstChannel) || ! isChannel (secondChannel) || firstChannel == secondChannel)
    {
        process (firstChannel, first, numSamples);
        process (secondChannel, second, numSamples);
        return;
    }

    const auto silentFirst = isSilent (first, numSamples), silentSecond = isSilent (second, numSamples);
    const auto c = rawCoefficients();
    auto s = states[(size_t) firstChannel], t = states[(size_t) secondChannel];

    // Both channels in one loop, so that their chains of operations overlap.
    for (int i = 0; i < numSamples; ++i)
    {
        first[i] = step (first[i], s, c);
        second[i] = step (second[i], t, c);
    }

    states[(size_t) firstChannel] = s;
    states[(size_t) secondChannel] = t;
    finish (firstChannel, silentFirst, first, numSamples);
    finish (secondChannel, silentSecond, second, numSamples);
}
