#pragma once

#include "standalone/JackCycle.h"
#include "standalone/JackLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <sys/types.h>
#include <optional>

#if defined(__clang__) && __has_cpp_attribute(clang::nonblocking)
 #define JACK_PROCESS_IS_NONBLOCKING 1
#else
 #define JACK_PROCESS_IS_NONBLOCKING 0
#endif

// The app as a JACK client of its own: a stereo pair of outputs per part
// ("C_L", "C_R" ... "B_R"; part C's pair carries the whole mix when the parts
// are not routed to their own outputs), a MIDI input ("midi_in") and the JACK
// transport. The device's name is the client whose playback ports the first
// pair is connected to when it opens ("system": the sound card).
//
// The MIDI and the transport of a cycle are read before the callback runs and
// stay readable through this device until it returns (on the process thread).
class JackAudioDevice final : public juce::AudioIODevice, public JackCycle::Source, private juce::AsyncUpdater
{
public:
    static constexpr int numPorts = 24;
    static constexpr const char* clientName = "Velmorin";

    JackAudioDevice (const JackLibrary&, const juce::String& playbackClient);
    ~JackAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { getCurrentSampleRate() }; }
    juce::Array<int> getAvailableBufferSizes() override { return { getCurrentBufferSizeSamples() }; }
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override;
    void stop() override { start (nullptr); }
    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return lastError; }

    int getCurrentBufferSizeSamples() override { return bufferSize.load(); }
    double getCurrentSampleRate() override { return sampleRate.load(); }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    int getXRunCount() const noexcept override { return xruns.load(); }

    const juce::MidiBuffer& midiOfThisCycle() const noexcept override { return cycleMidi; }
    const juce::AudioPlayHead::PositionInfo& transportOfThisCycle() const noexcept override { return cycleTransport; }

    // What the callback is told when the server stops under the app.
    static constexpr const char* serverStoppedMessage = "The JACK server has stopped";

private:
    // Under clang the process callback is declared free of blocking calls,
    // which RealtimeSanitizer then checks whenever it runs.
#if JACK_PROCESS_IS_NONBLOCKING
    void process (jack_nframes_t numFrames) [[clang::nonblocking]];
#else
    void process (jack_nframes_t numFrames);
#endif
    void readMidi (jack_nframes_t numFrames);
    void connectMainPair();
    void handleAsyncUpdate() override;

    const JackLibrary& jack;
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, numPorts> outputPorts {};
    jack_port_t* midiPort = nullptr;
    juce::String playbackClient, lastError;
    bool opened = false;

    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<bool> inCycle { false }, serverStopped { false };
    std::atomic<int> bufferSize { 0 }, xruns { 0 };
    // libjack's threads that end by themselves once the server has gone: the
    // one that delivers notifications and the one that told of the shutdown.
    std::atomic<pid_t> notificationThread { 0 }, shutdownThread { 0 };
    std::atomic<double> sampleRate { 0.0 };
    // What the callback was last prepared for; any other cycle plays silence
    // until the message thread has prepared it again.
    std::atomic<int> preparedBufferSize { 0 };
    std::atomic<double> preparedSampleRate { 0.0 };

    std::array<float*, numPorts> channels {};
    juce::MidiBuffer cycleMidi;
    juce::AudioPlayHead::PositionInfo cycleTransport;
};

// JACK in the app's audio settings: one device for each client that has
// playback ports, listed while a server runs.
class JackAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    JackAudioDeviceType() : juce::AudioIODeviceType ("JACK") {}

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    juce::StringArray playbackClients;
};
