#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// A JACK server of the test's own (the dummy driver: no sound card, cycles at
// the pace of a real one) and the clients a test starts on it, all ended with
// the test however it ends.
struct DummyJackServer
{
    struct Program : juce::ChildProcess
    {
        ~Program()
        {
            kill();
            waitForProcessToFinish (2000);
        }
    };

    static bool isInstalled() { return std::system ("command -v jackd > /dev/null && command -v jack_midiseq > /dev/null") == 0; }

    // Starts it and waits until clients can reach it.
    bool start()
    {
        const auto name = "velmorin-test-" + std::to_string (getpid());
        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
        return server.start (juce::StringArray { "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", "48000", "-p", "256" }, 0)
               && std::system ("jack_wait --wait --timeout 5 > /dev/null") == 0;
    }

    Program server;
};
