/*
 * Drives an audio processor from the callbacks of an audio device. When the device is about to
 * start, the player fits the processor's output buses to the device and prepares it; each callback
 * then gathers MIDI, renders into a buffer of the player's own and copies that to the device.
 * During rendering the processor can ask the player for the play position. The flag `prepared`
 * marks the time between start and stop, and a processor may be swapped only outside it.
 */
#include "standalone/StandalonePlayer.h"

void StandalonePlayer::setProcessor (juce::AudioProcessor* newProcessor)
{
    jassert (! prepared);
    processor = newProcessor;
}

void StandalonePlayer::matchBusesTo (int numDeviceOutputs)
{
    // One stereo bus per pair of the device's outputs, the rest switched off.
    auto layout = processor->getBusesLayout();
    // Bus 0, the main one, is left alone. With 6 outputs, bus 1 needs 4 and bus 2 needs 6, so both
    // are on; bus 3 would need 8 and is off.
    for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
        layout.outputBuses.getReference (bus) = 2 * (bus + 1) <= numDeviceOutputs ? juce::AudioChannelSet::stereo()
                                                                                   : juce::AudioChannelSet::disabled();
    if (! processor->setBusesLayout (layout))
        processor->disableNonMainBuses();
}

void StandalonePlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    sampleRate = device->getCurrentSampleRate();
    blockSize = device->getCurrentBufferSizeSamples();
    cycle = dynamic_cast<const JackCycle::Source*> (device);
    samplesPlayed = 0;
    midiInputs.reset (sampleRate);
    midi.ensureSize (2 * JackCycle::midiBytesPerCycle); // the inputs' MIDI and the cycle's

    if (processor != nullptr)
    {
        // A device may start again without a stop in between, so the earlier preparation is
        // released first.
        if (prepared)
            processor->releaseResources();
        // The buses are settled before prepareToPlay() and before `rendered` is sized, since both
        // depend on the resulting channel count.
        matchBusesTo (device->getActiveOutputChannels().countNumberOfSetBits());
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->setPlayHead (this);
        processor->prepareToPlay (sampleRate, blockSize);
        rendered.setSize (processor->getTotalNumOutputChannels(), blockSize);
    }
    prepared = true;
}

void StandalonePlayer::audioDeviceStopped()
{
    if (processor != nullptr && prepared)
    {
        processor->releaseResources();
        processor->setPlayHead (nullptr);
    }
    prepared = false;
    cycle = nullptr;
}

void StandalonePlayer::audioDeviceError (const juce::String& message)
{
    if (onDeviceError != nullptr)
        onDeviceError (message);
}

void StandalonePlayer::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    midiInputs.addMessageToQueue (message);
}

void StandalonePlayer::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                         int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // A block longer than the prepared size would run past the end of `rendered`, so it is
    // answered with silence.
    const auto canPlay = processor != nullptr && prepared && numSamples <= blockSize && ! processor->isSuspended();
    if (! canPlay)
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        return;
    }

    midi.clear();
    midiInputs.removeNextBlockOfMessages (midi, numSamples);
    if (cycle != nullptr)
        midi.addEvents (cycle->midiOfThisCycle(), 0, numSamples, 0);

    // Refers to the memory of `rendered` without copying samples, shortened to this block's
    // length.
    juce::AudioBuffer<float> block (rendered.getArrayOfWritePointers(), rendered.getNumChannels(), numSamples);
    {
        const juce::ScopedLock hostLock (processor->getCallbackLock());
        processor->processBlock (block, midi);
    }
    // Counted after rendering, so that getPosition() reports the block's first sample while the
    // processor runs.
    samplesPlayed += numSamples;

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        // Outputs beyond the processor's channels are silenced, and processor channels beyond the
        // device's outputs are dropped.
        if (channel < block.getNumChannels())
            juce::FloatVectorOperations::copy (outputs[channel], block.getReadPointer (channel), numSamples);
        else
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandalonePlayer::getPosition() const
{
    if (cycle != nullptr)
        return cycle->transportOfThisCycle();

    PositionInfo position;
    position.setTimeInSamples (samplesPlayed);
    // At 48000 Hz, 24000 samples played give 0.5 seconds.
    position.setTimeInSeconds ((double) samplesPlayed / sampleRate);
    return position;
}
