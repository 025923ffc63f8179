#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary runs with its own empty configuration folder, so that no
// test reads or writes a real user's presets. The processor's parameter tree
// runs timers, so the tests need the framework's message machinery too.
int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("velmorin-test-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
