// A VST3 plug-in hosted directly through the SDK's interfaces, as a lean DAW
// hosts it: its library opened with dlopen, its audio component created from
// the factory and driven with IAudioProcessor::process, without the
// framework's host class and its per-block walk over every parameter.
// Knows nothing of the framework, so that the benchmark's two hosts stay apart.

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SdkHost
{
public:
    // Opens BUNDLE's library, initialises its audio component and activates
    // the main output bus (stereo) and the first event input; the other buses
    // stay as the plug-in has them. Throws std::runtime_error.
    SdkHost (const std::string& bundle, double sampleRate);
    ~SdkHost();

    std::string getName() const;

    // IComponent::setState and getState, bytes as the plug-in writes them.
    void setState (const std::vector<char>& state);
    std::vector<char> getState();

    // Stops, sets up for blocks of up to maxBlock samples and starts again,
    // as a host does when its buffer size changes.
    void prepare (int maxBlock);

    // A note for the next block, at a sample of it.
    void addNote (int sampleOffset, int pitch, float velocity, bool on);

    // One block of a transport playing at bpm in 4/4 from sample; the events
    // added since the last block go with it. False if the plug-in refused it.
    bool process (int numSamples, std::int64_t sample, double bpm);

    // The main output's channels of the last block.
    const float* getOutput (int channel) const;
    int getNumOutputChannels() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
