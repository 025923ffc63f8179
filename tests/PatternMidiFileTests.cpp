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

TEST (PatternMidiFile, BarsUntilEveryRowAndConditionStartOver)
{
    struct Case { const char* what; int length; int rowLength; int b; int rateIndex; juce::int64 bars; };
    const Case cases[] {
        { "one bar of 16ths", 16, 0, 0, 2, 1 },
        { "seven steps", 7, 0, 0, 2, 7 },
        { "a row of 12 over 16", 16, 12, 0, 2, 3 },
        { "1:4 on a bar", 16, 0, 4, 2, 4 },
        { "rows of 16 and 12 in 1/16T", 16, 12, 0, 3, 2 },
        { "1:8 on a row of 12", 16, 12, 8, 2, 6 },
        { "1:7 on a row of 31", 32, 31, 7, 4, 217 },
    };
    for (const auto& c : cases)
    {
        PatternBank::Pattern pattern;
        pattern.length = c.length;
        pattern.parts[0].trigger = 1; // a row of the pattern's length
        Step step;
        step.trigger = true;
        if (c.b > 0)
            step.values.condition = *StepCondition::ratio (1, c.b);
        pattern.setStep (1, 0, step);
        pattern.rowLengths[1] = c.rowLength;
        pattern.setStep (2, 3, Step {}); // no trigger: nothing to repeat
        pattern.rowLengths[2] = 5;
        EXPECT_EQ (PatternMidiFile::barsUntilRepeat (pattern, c.rateIndex), c.bars) << c.what;
    }
}

TEST (PatternMidiFile, AHitWithItsOwnMorphWritesItsNoteAndNothingElse)
{
    PatternBank::Pattern pattern;
    pattern.length = 4;
    Step step;
    step.trigger = true;
    step.values.morph = 100;
    pattern.setStep (2, 1, step);

    const auto file = PatternMidiFile::make (pattern, StepSequencer::Settings {}, 120.0, 4.0);
    int notesOn = 0, notesOff = 0, others = 0;
    for (const auto* event : *file.getTrack (0))
    {
        const auto& message = event->message;
        notesOn += message.isNoteOn() ? 1 : 0;
        notesOff += message.isNoteOff() ? 1 : 0;
        others += ! message.isNoteOnOrOff() && ! message.isMetaEvent() ? 1 : 0;
    }
    EXPECT_EQ (notesOn, 4); // a pattern of four sixteenths, once a quarter
    EXPECT_EQ (notesOff, notesOn);
    EXPECT_EQ (others, 0);
}
