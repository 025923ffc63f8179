#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Hits of the window's pads on their way to the audio thread: a ring that
// neither locks nor allocates, for one producer (the message thread) and one
// consumer (the audio callback). When it is full, further hits are dropped.
class PadHitQueue
{
public:
    static constexpr int capacity = 128;

    struct Hit
    {
        int part = 0;
        int velocity = 100; // 1 to 127, as a MIDI note's
    };

    // Message thread. False when the hit was dropped.
    bool post (Hit hit) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;
        hits[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = hit;
        return true;
    }

    // Audio thread: hands every waiting hit to `play`, oldest first.
    template <typename Play>
    void drain (Play&& play) noexcept
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            play (hits[(size_t) (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            play (hits[(size_t) (scope.startIndex2 + i)]);
    }

    // Audio thread (or while nothing processes): forgets the waiting hits.
    void discard() noexcept { drain ([] (Hit) {}); }

private:
    // The framework's FIFO keeps one slot free.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<Hit, capacity + 1> hits {};
};
