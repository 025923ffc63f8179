#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// A hit's own morph travels on the note road as a short system-exclusive
// message (non-commercial ID, then "VM" and the morph in percent) right
// before the hit's note-on, at the same sample.
namespace MorphMarker
{
    inline constexpr int size = 6;

    inline void add (juce::MidiBuffer& buffer, int morphPercent, int sample)
    {
        const juce::uint8 bytes[size] { 0xf0, 0x7d, 'V', 'M', (juce::uint8) juce::jlimit (0, 100, morphPercent), 0xf7 };
        buffer.addEvent (bytes, size, sample);
    }

    // The morph, 0 to 1, when the message is a marker.
    inline std::optional<float> read (const juce::uint8* data, int numBytes) noexcept
    {
        if (numBytes != size || data[0] != 0xf0 || data[1] != 0x7d || data[2] != 'V' || data[3] != 'M' || data[4] > 100
            || data[5] != 0xf7)
            return std::nullopt;
        return (float) data[4] * 0.01f;
    }
}
