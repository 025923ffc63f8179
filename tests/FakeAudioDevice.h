/*
 * Lets code that takes an audio device run with no hardware behind it. The rate is fixed at 48000
 * Hz and the block at 256 samples, while the active outputs follow the count given at
 * construction. Opening, starting and stopping do nothing, so the callback has to be driven by
 * whoever holds the device. The JACK variant adds the MIDI and transport of a cycle, read from
 * public members that are filled in beforehand.
 */
#pragma once

#include "standalone/JackCycle.h"

#include <juce_audio_devices/juce_audio_devices.h>

// An audio device as a callback sees it: its outputs, its rate and block.
struct FakeAudioDevice : juce::AudioIODevice
{
    explicit FakeAudioDevice (int outputs) : juce::AudioIODevice ("fake", "fake"), numOutputs (outputs) {}
    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override
    {
        juce::BigInteger channels;
        // Sets bits 0 to numOutputs - 1: 2 outputs give binary 11, and 0 outputs leave the set
        // empty.
        channels.setRange (0, numOutputs, true);
        return channels;
    }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    int numOutputs;
};

// One whose cycles also bring MIDI and a transport, as JACK's do.
struct FakeJackDevice final : FakeAudioDevice, JackCycle::Source
{
    using FakeAudioDevice::FakeAudioDevice;
    // Hands out the member itself, so the reference lasts only as long as this device.
    const juce::MidiBuffer& midiOfThisCycle() const noexcept override { return midi; }
    const juce::AudioPlayHead::PositionInfo& transportOfThisCycle() const noexcept override { return transport; }

    juce::MidiBuffer midi;
    juce::AudioPlayHead::PositionInfo transport;
};
