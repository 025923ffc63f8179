/*
 * Turns what a JACK cycle delivers into JUCE's types: raw MIDI bytes become events in a buffer of
 * limited room, and the transport becomes play head information. Neither function keeps state
 * between calls.
 */
#include "standalone/JackCycle.h"

namespace JackCycle
{
bool addChannelMessage (juce::MidiBuffer& midi, size_t room, const unsigned char* bytes, size_t size, uint32_t frame, uint32_t numFrames)
{
    if (bytes == nullptr || size == 0 || frame >= numFrames)
        return false;

    const auto status = bytes[0];
    // Below 0x80 is a data byte without its status, and from 0xf0 on are system messages.
    if (status < 0x80 || status >= 0xf0)
        return false;

    const auto expectedSize = (size_t) juce::MidiMessage::getMessageLengthFromFirstByte (status);
    if (size != expectedSize)
        return false;
    for (size_t i = 1; i < size; ++i)
        if (bytes[i] >= 0x80)
            return false;

    // An event takes its bytes and a header of a position and a size.
    constexpr size_t headerSize = sizeof (int32_t) + sizeof (uint16_t);
    // A note-on takes 3 + 6 = 9 bytes, so 16384 bytes of room hold 1820 of them.
    if ((size_t) midi.data.size() + headerSize + size > room)
        return false;

    return midi.addEvent (bytes, (int) size, (int) frame);
}

juce::AudioPlayHead::PositionInfo position (const jack_position_t& jack, jack_transport_state_t state, double sampleRate)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (state == JackTransportRolling);
    info.setTimeInSamples ((juce::int64) jack.frame);
    if (sampleRate > 0.0)
        info.setTimeInSeconds ((double) jack.frame / sampleRate);

    // Without usable values the position, tempo and meter stay unset; the checks also keep the
    // divisions below from dividing by zero.
    const auto hasBarBeatTick = (jack.valid & JackPositionBBT) != 0
                                && jack.bar >= 1 && jack.beat >= 1 && jack.ticks_per_beat > 0.0
                                && jack.beats_per_bar > 0.0f && jack.beat_type > 0.0f
                                && jack.beats_per_minute > 0.0;
    if (! hasBarBeatTick)
        return info;

    // JACK counts beats of the time signature's note value; the play head
    // counts quarter notes. Bars are taken as all of the current meter.
    const auto quartersPerBeat = 4.0 / (double) jack.beat_type;
    // In 6/8, bar 3 beat 4 at tick 0 has 12 beats before the bar and 3 into it: at 0.5 quarters
    // each, the bar starts at 6.0 and the position is 7.5.
    const auto beatsBeforeBar = (double) (jack.bar - 1) * (double) jack.beats_per_bar;
    const auto beatsIntoBar = (double) (jack.beat - 1) + (double) jack.tick / jack.ticks_per_beat;

    info.setPpqPositionOfLastBarStart (beatsBeforeBar * quartersPerBeat);
    info.setPpqPosition ((beatsBeforeBar + beatsIntoBar) * quartersPerBeat);
    info.setBarCount (jack.bar - 1);
    // 180 eighth-note beats a minute become 90 quarter notes.
    info.setBpm (jack.beats_per_minute * quartersPerBeat);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { juce::roundToInt (jack.beats_per_bar),
                                                                juce::roundToInt (jack.beat_type) });
    return info;
}
} // namespace JackCycle
