#pragma once

#include "standalone/JackCycle.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Plays the processor through the app's audio device as a host would: every
// part on its own output pair when the device has a pair for each (JACK),
// the main pair otherwise; MIDI from the inputs chosen in the settings and,
// from a device that brings its own (JACK), that MIDI at its frames and its
// transport as the play head. Nothing on the audio thread allocates or waits.
//
// The processor is only changed while the player is not a callback of a
// device (remove it from the device manager first).
class StandalonePlayer final : public juce::AudioIODeviceCallback,
                               public juce::MidiInputCallback,
                               private juce::AudioPlayHead
{
public:
    void setProcessor (juce::AudioProcessor*);

    // Called when the device fails while playing (the JACK server stopped
    // under it), on whichever thread the device reports it.
    std::function<void (const juce::String&)> onDeviceError;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

private:
    juce::Optional<PositionInfo> getPosition() const override;
    void matchBusesTo (int numDeviceOutputs);

    juce::AudioProcessor* processor = nullptr;
    const JackCycle::Source* cycle = nullptr;
    bool prepared = false;
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::int64 samplesPlayed = 0;

    juce::MidiMessageCollector midiInputs;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> rendered;
};
