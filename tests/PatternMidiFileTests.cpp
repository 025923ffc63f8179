// A pattern as a standard MIDI file: every hit on the tick the sequencer plays
// it at, in every quarter of the file, with swing, fills and accents, and the
// file as long as it was asked to be.

#include "sequencer/PatternMidiFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

TEST (PatternMidiFile, EveryHitLandsOnItsTickWithSwingFillsAndAccents)
{
    // Eight sixteenths (240 ticks) at 60 % swing: a pair of steps spans 480
    // ticks, and its second step starts 2 x 0.6 x 240 = 288 ticks into it. The
    // last step lasts 480 - 288 = 192 ticks; its fill of two hits puts the
    // second 96 ticks after the first.
    PatternBank::Pattern pattern;
    pattern.length = 8;
    pattern.parts[0].trigger = 0xff;
    pattern.parts[0].accent = 1u << 5;
    pattern.parts[1].trigger = pattern.parts[1].fill = 1u << 7;
    StepSequencer::Settings settings;
    settings.rateIndex = 2;
    settings.swing = 60.0;
    settings.fillRateIndex = 0;

    const auto file = PatternMidiFile::make (pattern, settings, 90.0, 2.0);
    ASSERT_EQ (file.getNumTracks(), 1);
    EXPECT_EQ (file.getTimeFormat(), 960);

    using Hit = std::tuple<int, int, int>; // tick, note, velocity
    std::vector<Hit> hits;
    const auto& track = *file.getTrack (0);
    for (const auto* event : track)
        if (event->message.isNoteOn())
            hits.emplace_back (juce::roundToInt (event->message.getTimeStamp()), event->message.getNoteNumber(), event->message.getVelocity());
    std::sort (hits.begin(), hits.end());

    const std::vector<Hit> expected { { 0, 36, 100 },    { 288, 36, 100 },  { 480, 36, 100 },  { 768, 36, 100 },
                                      { 960, 36, 100 },  { 1248, 36, 127 }, { 1440, 36, 100 }, { 1728, 36, 100 },
                                      { 1728, 37, 100 }, { 1824, 37, 100 } };
    EXPECT_EQ (hits, expected);
    EXPECT_EQ (track.getEndTime(), 1920.0);

    juce::MidiMessageSequence tempos;
    file.findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 1);
    EXPECT_EQ (std::lround (tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote() * 1.0e6), 666667);
}
