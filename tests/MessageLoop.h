#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's Linux message loop step.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_helpers
{
// Lets timers, asynchronous updates, change messages and menus run for a while
// (or until `done` says so), as the host's message loop would.
template <typename Done>
inline void runMessageLoopUntil (int milliseconds, Done&& done)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < until && ! done())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

inline void runMessageLoop (int milliseconds)
{
    runMessageLoopUntil (milliseconds, [] { return false; });
}

// Delivers every message posted so far (a click, an asynchronous update),
// however busy the machine is.
inline void runPendingMessages()
{
    const auto until = juce::Time::getMillisecondCounter() + 2000;
    while (juce::Time::getMillisecondCounter() < until && juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
}
