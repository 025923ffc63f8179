#include "BusyProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
// The plug-in's state at its busiest, as XML: the benchmark of the hosted VST3
// loads it, so that both time the same configuration.
bool writeBusyState (const juce::File& file)
{
    VelmorinAudioProcessor processor;
    bench::makeBusiest (processor);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml != nullptr && xml->writeTo (file);
}
}

// An empty configuration folder: a user default kit saved on this machine must
// not change what the processor plays at start-up.
// --busy-state=FILE writes the busiest state to FILE and runs no benchmark.
int main (int argc, char** argv)
{
    const auto config = juce::File::createTempFile ("velmorin-bench-config");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    const char* busyStateOption = "--busy-state=";
    const char* busyStateFile = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], busyStateOption, std::strlen (busyStateOption)) == 0)
            busyStateFile = argv[i] + std::strlen (busyStateOption);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        if (busyStateFile != nullptr)
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (busyStateFile);
            if (! writeBusyState (file))
            {
                std::cerr << "could not write " << file.getFullPathName() << "\n";
                result = 1;
            }
        }
        else
        {
            benchmark::Initialize (&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }

    config.deleteRecursively();
    return result;
}
