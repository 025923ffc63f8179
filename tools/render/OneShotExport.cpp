#include "OneShotExport.h"

#include "KitExport.h"
#include "OfflineRenderer.h"

#include <cmath>

namespace
{

void setPlain (VelmorinAudioProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::AudioBuffer<float> renderHit (VelmorinAudioProcessor& processor, int part, const OneShotSettings& settings)
{
    const auto totalSamples = (int) std::ceil (KitExport::maxHitSeconds * settings.sampleRate);
    juce::AudioBuffer<float> result (2, totalSamples);
    juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), settings.blockSize);

    for (int start = 0; start < totalSamples; start += settings.blockSize)
    {
        const auto length = juce::jmin (settings.blockSize, totalSamples - start);
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + part, 1.0f), 0);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), length);
        processor.processBlock (view, midi);
        for (int channel = 0; channel < 2; ++channel)
            result.copyFrom (channel, start, view, channel, 0, length);
    }

    KitExport::trimHit (result, settings.sampleRate);
    return result;
}
} // namespace

juce::Result exportOneShots (VelmorinAudioProcessor& processor, const juce::File& folder,
                             const OneShotSettings& settings, juce::StringArray& writtenFiles)
{
    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create the folder " + folder.getFullPathName());

    // Main output only, and every hit sounds: a one-shot is a hit that happened.
    auto layout = processor.getBusesLayout();
    for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
        layout.outputBuses.getReference (bus) = juce::AudioChannelSet::disabled();
    processor.setBusesLayout (layout);
    processor.multiOutState = false;

    for (int part = 0; part < numParts; ++part)
        setPlain (processor, partParameterIdString (PartParam::triggerProbability, part), 100.0f);

    // The first block sets the smoothers' targets; preparing again lets them jump there.
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);
    juce::AudioBuffer<float> warmUp (processor.getTotalNumOutputChannels(), settings.blockSize);
    juce::MidiBuffer noMidi;
    processor.processBlock (warmUp, noMidi);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    for (int part = 0; part < numParts; ++part)
    {
        const auto soundName = processor.soundNames[part];

        for (int variation = 1; variation <= settings.variations; ++variation)
        {
            const auto audio = renderHit (processor, part, settings);
            const auto name = juce::String (part + 1).paddedLeft ('0', 2) + "_" + partPrefix (part) + "_"
                              + soundName + "_" + juce::String (variation) + ".wav";
            const auto file = folder.getChildFile (juce::File::createLegalFileName (name));

            if (auto result = writeWavFile (file, audio, 0, 2, settings.sampleRate); result.failed())
                return result;
            writtenFiles.add (file.getFullPathName());
        }
    }

    processor.releaseResources();
    return juce::Result::ok();
}
