#pragma once

#include "PluginProcessor.h"
#include "engine/VelmorinSynthVoice.h"

#include <cmath>
#include <vector>

namespace testing_helpers
{
constexpr double pi = 3.14159265358979323846;

inline void setPlainValue (VelmorinAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline void setPartValue (VelmorinAudioProcessor& processor, PartParam param, int part, float plainValue)
{
    setPlainValue (processor, partParameterIdString (param, part), plainValue);
}

// A new instance starts with the start-up kit; tests of the engine and the
// processor start from the parameters' defaults instead.
inline void resetToDefaults (VelmorinAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

inline float plainValue (VelmorinAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Drives one voice directly, as the synthesiser would, and collects the
// samples it writes to its part's channel.
struct VoiceRig
{
    explicit VoiceRig (double rate = 48000.0) : sampleRate (rate)
    {
        voice.setCurrentPlaybackSampleRate (sampleRate);
        voice.setRandomSeed (1234);
        for (auto& s : settings)
            s = PartEngineSettings {};
    }

    void apply() { voice.setEngineSettings (settings); }

    void start (int note = 60, float velocity = 1.0f)
    {
        apply();
        voice.startNote (note, velocity, nullptr, 0);
    }

    // Renders in blocks of blockSize and returns channel `part` of the result.
    std::vector<float> render (int numSamples, int part, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (12, numSamples);
        buffer.clear();
        for (int start = 0; start < numSamples; start += blockSize)
        {
            apply();
            voice.renderNextBlock (buffer, start, juce::jmin (blockSize, numSamples - start));
        }
        return { buffer.getReadPointer (part), buffer.getReadPointer (part) + numSamples };
    }

    double sampleRate;
    VelmorinSynthVoice voice;
    PartEngineSettings settings[12];
};

// Frequency from the mean distance between upward zero crossings, with linear
// interpolation between samples.
inline double measureFrequency (const std::vector<float>& x, double sampleRate, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();

    std::vector<double> crossings;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back ((double) (i - 1) + (double) x[i - 1] / (double) (x[i - 1] - x[i]));

    if (crossings.size() < 2)
        return 0.0;

    return sampleRate * (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
}

inline float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    float peak = 0.0f;
    for (size_t i = from; i < to; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline double rmsOf (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}
} // namespace testing_helpers
