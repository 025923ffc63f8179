#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The pattern-pick notes of a block. While a MIDI channel is given to picking
// patterns, its note-ons pick one by their pitch class (C for A up to B for
// L) and play no part; its note-offs do nothing. Every other message goes on
// to play as before.
class PatternPicks
{
public:
    struct Pick
    {
        int sample = 0;
        int pattern = 0;
    };

    static constexpr int capacity = 32;

    // Audio thread: takes the notes on `channel` (1 to 16) out of `midi`,
    // noting the note-ons' picks, and copies every other event into `rest`,
    // whose room is reserved beforehand. False, touching neither, when the
    // block holds no note on the channel. A block with more picks than fit
    // keeps the latest in the last place.
    bool take (const juce::MidiBuffer& midi, int channel, juce::MidiBuffer& rest) noexcept;

    void clear() noexcept { size = 0; }
    const Pick* begin() const noexcept { return picks.data(); }
    const Pick* end() const noexcept { return picks.data() + size; }
    bool isEmpty() const noexcept { return size == 0; }

    // The note of the channel that picks a pattern, in the octave from C3.
    static int noteFor (int pattern) noexcept { return 48 + pattern; }

private:
    std::array<Pick, capacity> picks {};
    int size = 0;
};
