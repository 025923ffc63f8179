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
    using VelmorinSynthesiser::VelmorinSynthesiser;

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

TEST (VoiceLanes, ChokedVoicesRenderAsVoiceByVoice)
{
    // Every part in a group, two to four parts to a group: the demo pattern's
    // hits choke one another all the time, and fades end within runs.
    std::array<std::atomic<float>, numParts> groupValues;
    VelmorinSynthesiser::ChokeGroupValues groups {};
    for (size_t part = 0; part < numParts; ++part)
    {
        groupValues[part] = (float) (1 + part % 4);
        groups[part] = &groupValues[part];
    }

    VelmorinAudioProcessor processor;
    processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (0));
    PartEngineSettings settings[numParts];
    for (int part = 0; part < numParts; ++part)
        settings[part] = makePartEngineSettings (lookUpPartValuePointers (processor.parameters, part));

    for (const auto& [rate, blockSize] : { std::pair { 48000.0, 256 }, std::pair { 44100.0, 100 } })
    {
        OneVoiceAtATime oneAtATime (groups);
        const auto voices = renderPattern (oneAtATime, settings, rate, blockSize, 4.0);
        VelmorinSynthesiser sideBySide (groups);
        FourLanesToARegister fourToARegister (groups);
        VelmorinSynthesiser withoutGroups;
        const auto unchoked = renderPattern (withoutGroups, settings, rate, blockSize, 4.0);

        for (auto* synth : { &sideBySide, static_cast<VelmorinSynthesiser*> (&fourToARegister) })
        {
            const auto lanes = renderPattern (*synth, settings, rate, blockSize, 4.0);
            for (int part = 0; part < numParts; ++part)
                for (int i = 0; i < lanes.getNumSamples(); ++i)
                    if (lanes.getSample (part, i) != voices.getSample (part, i))
                    {
                        ADD_FAILURE() << rate << " Hz, part " << part << ", sample " << i;
                        break;
                    }
        }

        int partsChoked = 0;
        for (int part = 0; part < numParts; ++part)
            for (int i = 0; i < voices.getNumSamples(); ++i)
                if (voices.getSample (part, i) != unchoked.getSample (part, i))
                {
                    ++partsChoked;
                    break;
                }
        EXPECT_GE (partsChoked, 6) << "the groups choke";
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
