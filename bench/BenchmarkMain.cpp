#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// An empty configuration folder: a user default kit saved on this machine must
// not change what the processor plays at start-up.
int main (int argc, char** argv)
{
    const auto config = juce::File::createTempFile ("velmorin-bench-config");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    config.deleteRecursively();
    return 0;
}
