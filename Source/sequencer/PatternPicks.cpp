/*
 * Splits a block in two passes: the first only looks for a note on the picking channel, so a block
 * without one is never copied; the second sorts events into picks and the rest.
 */
#include "PatternPicks.h"

namespace
{
// From the raw bytes: a copied message of system exclusive would allocate.
bool isNoteOn (const juce::MidiMessageMetadata& event) noexcept
{
    // Velocity 0 makes a note-on a note-off, which picks nothing.
    return event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0;
}

bool isNoteOnChannel (const juce::MidiMessageMetadata& event, int channel) noexcept
{
    const auto status = event.data[0];
    const auto isNote = (status & 0xf0) == 0x80 || (status & 0xf0) == 0x90;
    return event.numBytes >= 3 && isNote && (status & 0x0f) + 1 == channel;
}
}

bool PatternPicks::take (const juce::MidiBuffer& midi, int channel, juce::MidiBuffer& rest) noexcept
{
    // Reset before the early return, so the last block's picks never linger.
    size = 0;
    auto any = false;
    for (const auto event : midi)
        any = any || isNoteOnChannel (event, channel);
    if (! any)
        return false;

    rest.clear();
    for (const auto event : midi)
    {
        // Note 50 picks pattern 2; with 32 picks held, a 33rd overwrites index 31.
        if (! isNoteOnChannel (event, channel))
            rest.addEvent (event.data, event.numBytes, event.samplePosition);
        else if (isNoteOn (event))
            picks[(size_t) (size < capacity ? size++ : capacity - 1)] = { event.samplePosition, event.data[1] % 12 };
    }
    return true;
}
