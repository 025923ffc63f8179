// The synthesiser renders its sounding voices side by side in vector lanes.
// Each lane does a voice's operations in the same order as a voice rendering
// on its own, so the two must agree to the bit, whatever the voices play.

#include "DemoPattern.h"
#include "FourLanesToARegister.h"
#include "PluginProcessor.h"
#include "engine/VelmorinSynthSound.h"
#include "engine/VelmorinSynthesiser.h"
#include "engine/VoiceLanes.h"

#include <gtest/gtest.h>

namespace
{
// The framework's rendering: one voice after another, each on its own.
struct OneVoiceAtATime : VelmorinSynthesiser
{
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override
    {
        juce::Synthesiser::renderVoices (buffer, startSample, numSamples);
    }
    using juce::Synthesiser::renderVoices;
};

// Sixteen seeded voices playing the demo pattern with the given settings, in
// blocks of blockSize; returns the twelve part channels.
juce::AudioBuffer<float> renderPattern (VelmorinSynthesiser& synth, const PartEngineSettings (&settings)[numParts],
                                        double rate, int blockSize, double seconds)
{
    for (int i = 0; i < 16; ++i)
    {
        auto* voice = new VelmorinSynthVoice();
        voice->setRandomSeed (500 + i);
        voice->setEngineSettings (settings);
        synth.addVoice (voice);
    }
    synth.addSound (new VelmorinSynthSound());
    synth.setCurrentPlaybackSampleRate (rate);

    const auto pattern = makeDemoPattern();
    const auto length = (int) (seconds * rate);
    juce::AudioBuffer<float> out (numParts, length);
    out.clear();

    int next = 0;
    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        juce::MidiBuffer midi;
        for (; next < pattern.getNumEvents(); ++next)
        {
            const auto time = (int) std::lround (pattern.getEventTime (next) * rate);
            if (time >= start + n)
                break;
            midi.addEvent (pattern.getEventPointer (next)->message, time - start);
        }

        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), numParts, start, n);
        synth.renderNextBlock (block, midi, 0, n);
    }
    return out;
}
}

TEST (VoiceLanes, EveryFactoryKitRendersAsVoiceByVoice)
{
    VelmorinAudioProcessor processor;
    // Hits sound at random; and two sample rates and block sizes move the
    // hits' ends to every place within a run of samples.
    struct Setting
    {
        double rate;
        int blockSize;
    };

    for (int k = 0; k < processor.factoryKits.size(); ++k)
    {
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (k));
        PartEngineSettings settings[numParts];
        for (int part = 0; part < numParts; ++part)
            settings[part] = makePartEngineSettings (lookUpPartValuePointers (processor.parameters, part));

        for (const auto& setting : { Setting { 48000.0, 256 }, Setting { 44100.0, 100 } })
        {
            OneVoiceAtATime oneAtATime;
            const auto voices = renderPattern (oneAtATime, settings, setting.rate, setting.blockSize, 4.0);

            VelmorinSynthesiser sideBySide;
            FourLanesToARegister fourToARegister;
            for (auto* synth : { &sideBySide, static_cast<VelmorinSynthesiser*> (&fourToARegister) })
            {
                const auto lanes = renderPattern (*synth, settings, setting.rate, setting.blockSize, 4.0);
                const auto* which = synth == &sideBySide ? "side by side" : "four to a register";

                for (int part = 0; part < numParts; ++part)
                {
                    for (int i = 0; i < lanes.getNumSamples(); ++i)
                    {
                        if (lanes.getSample (part, i) != voices.getSample (part, i))
                        {
                            ADD_FAILURE() << processor.kitName << " at " << setting.rate << " Hz, part " << part
                                          << ", sample " << i << ": " << lanes.getSample (part, i) << " " << which
                                          << ", " << voices.getSample (part, i) << " voice by voice";
                            break;
                        }
                    }
                }
            }

            float peak = 0.0f;
            for (int part = 0; part < numParts; ++part)
                peak = std::max (peak, voices.getMagnitude (part, 0, voices.getNumSamples()));
            EXPECT_GT (peak, 0.1f) << processor.kitName;
        }
    }
}
