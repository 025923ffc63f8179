#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <jack/transport.h>

// What a JACK cycle brings besides audio, in the form the processor takes
// from a host: MIDI events at their frames, and the transport as a play head.
// Plain functions, safe on the process thread.
namespace JackCycle
{
    // The MIDI a cycle may bring: far more than a keyboard or a sequencer sends.
    constexpr size_t midiBytesPerCycle = 16 * 1024;

    // Adds one event read from a JACK MIDI port if it is a whole channel
    // message (note, controller, program change, pressure, pitch bend) within
    // the cycle; anything else (system exclusive, clock, running status, a cut
    // message) is left out. `room` is the bytes the buffer was given with
    // ensureSize: an event that would need more is dropped rather than
    // allocate. Returns whether it was added.
    bool addChannelMessage (juce::MidiBuffer& midi, size_t room, const unsigned char* bytes, size_t size, uint32_t frame, uint32_t numFrames);

    // The transport as a host's play head gives it: playing or stopped and the
    // frame always; with a timebase master's bar, beat and tick also the
    // position in quarter notes, the last bar's start, the time signature and
    // the tempo in quarter notes per minute.
    juce::AudioPlayHead::PositionInfo position (const jack_position_t& jack, jack_transport_state_t state, double sampleRate);

    // A device whose cycles bring MIDI and a transport besides audio, read
    // before its callback runs and valid until it returns.
    struct Source
    {
        virtual ~Source() = default;
        virtual const juce::MidiBuffer& midiOfThisCycle() const noexcept = 0;
        virtual const juce::AudioPlayHead::PositionInfo& transportOfThisCycle() const noexcept = 0;
    };
}
