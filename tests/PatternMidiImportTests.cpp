// A MIDI file read into a pattern: what Velmorin writes reads back exactly,
// files from elsewhere land on the steps, nudges and fills worked out from
// the grid, and a broken file is refused whole with a message.

#include "StateTestHelpers.h"
#include "sequencer/PatternMidiFile.h"
#include "sequencer/PatternMidiImport.h"

using namespace testing_helpers;

namespace
{
juce::MemoryBlock bytesOf (const juce::MidiFile& file, int type = 0)
{
    juce::MemoryOutputStream stream;
    file.writeTo (stream, type);
    return stream.getMemoryBlock();
}

PatternMidiImport::Result import (const juce::MemoryBlock& bytes, const StepSequencer::Settings& settings = {})
{
    return PatternMidiImport::read (bytes.getData(), bytes.getSize(), settings);
}

// What one pass of a pattern puts in a file: each row played out to the
// pattern's length, steps without chance or conditions, no morph, an accent
// at 127 and 127 an accent.
PatternBank::Pattern onePassOf (const PatternBank::Pattern& pattern)
{
    PatternBank::Pattern played;
    played.length = pattern.length;
    for (int part = 0; part < PatternBank::numParts; ++part)
        for (int s = 0; s < pattern.length; ++s)
        {
            auto step = pattern.step (part, s % pattern.rowLengthOf (part));
            if (! step.trigger)
                continue;
            step.accent = step.accent || step.values.velocity == StepSequencer::accentVelocity;
            step.values = { StepValues::maxChance, {}, step.accent ? StepValues {}.velocity : step.values.velocity, step.values.nudge };
            played.setStep (part, s, step);
        }
    return played;
}

// A file at `ticksPerQuarter` of note-ons (tick, note, velocity, channel) on one track.
struct Note { int tick, note, velocity = 100, channel = 10; };
juce::MidiFile fileOf (std::initializer_list<Note> notes, int ticksPerQuarter, double endTick)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    for (const auto& n : notes)
        track.addEvent (juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8) n.velocity), n.tick);
    track.addEvent (juce::MidiMessage::endOfTrack(), endTick);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);
    return file;
}

Step hitOf (int velocity = 100, int nudge = 0, bool roll = false)
{
    Step step;
    step.trigger = true;
    step.accent = velocity == 127;
    step.fill = roll;
    step.values.velocity = (std::uint8_t) (step.accent ? 100 : velocity);
    step.values.nudge = (std::int8_t) nudge;
    return step;
}
}

struct PatternMidiImportTest : PresetFolderTest {};

TEST_F (PatternMidiImportTest, EveryFactoryPatternAAndBReadsBackAsItWasWritten)
{
    VelmorinAudioProcessor processor;
    for (int kit = 0; kit < processor.factoryKits.size(); ++kit)
    {
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (kit));
        const auto settings = processor.sequencerSettings();
        for (int p : { 0, 1 })
        {
            SCOPED_TRACE (processor.factoryKits.names[kit].toStdString() + " pattern " + std::string (1, (char) ('A' + p)));
            const auto expected = onePassOf (processor.patterns.get (p));
            const auto quarters = expected.length * StepSequencer::quartersPerStep (settings.rateIndex);
            const auto result = import (bytesOf (PatternMidiFile::make (expected, settings, 120.0, quarters, 1)), settings);
            ASSERT_TRUE (result.pattern.has_value()) << result.message;
            EXPECT_EQ (result.message, "");
            for (int part = 0; part < PatternBank::numParts; ++part)
                for (int s = 0; s < PatternBank::maxSteps; ++s)
                    EXPECT_EQ (result.pattern->step (part, s), expected.step (part, s)) << "part " << part << ", step " << s + 1;
            EXPECT_EQ (result.pattern->length, expected.length);
        }
    }
}

TEST_F (PatternMidiImportTest, FilesFromElsewhereLandOnTheirSteps)
{
    struct Expected { int part, step; Step hit; };
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        double swing;
        int length;
        std::vector<Expected> hits;
        juce::String message;
    };

    // 1/16 at 96 ticks a quarter: a step is 24 ticks.
    const auto plain = fileOf ({ { 0, 36 }, { 24, 38, 90 }, { 48, 42, 127 }, { 72, 36, 0 } }, 96, 384);

    // Type 1: a tempo track, then the notes in two tracks on two channels.
    juce::MidiFile typeOne;
    typeOne.setTicksPerQuarterNote (480);
    juce::MidiMessageSequence tempo, kick, snare;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 0.0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    kick.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0.0);
    kick.addEvent (juce::MidiMessage::noteOff (10, 36), 60.0);
    kick.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 960.0);
    snare.addEvent (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 80), 480.0);
    snare.addEvent (juce::MidiMessage::noteOn (2, 62, (juce::uint8) 0), 500.0); // a note-off as a note-on
    for (auto* track : { &tempo, &kick, &snare })
        typeOne.addTrack (*track);

    // Swing 58 %: the second 16th of a pair starts 0.58 of the pair in, at 960 a quarter.
    const auto swung = fileOf ({ { 0, 42 }, { 278, 42 }, { 480, 42 }, { 758, 42 } }, 960, 3840);
    // 7/24 of a step late, and a roll of four in one step (fill rate 4).
    const auto nudged = fileOf ({ { 24 * 4 + 7, 40 }, { 24 * 8, 41 }, { 24 * 8 + 6, 41 }, { 24 * 8 + 12, 41 }, { 24 * 8 + 18, 41 } }, 96, 384);
    const auto threeBars = fileOf ({ { 0, 36 }, { 960 * 4, 36 }, { 960 * 8, 36 }, { 960 * 8 + 240, 38 } }, 960, 960 * 12);
    const auto rollOfThree = fileOf ({ { 0, 39 }, { 8, 39 }, { 16, 39 } }, 96, 384);

    const Case cases[] {
        { "type 0 at 96", bytesOf (plain), 50.0, 16, { { 0, 0, hitOf() }, { 2, 1, hitOf (90) }, { 6, 2, hitOf (127) } }, {} },
        { "type 1 at 480, several tracks and channels", bytesOf (typeOne, 1), 50.0, 16,
          { { 0, 0, hitOf() }, { 0, 8, hitOf() }, { 2, 4, hitOf (80) } }, {} },
        { "swing 58 % taken out", bytesOf (swung), 58.0, 16, { { 6, 0, hitOf() }, { 6, 1, hitOf() }, { 6, 2, hitOf() }, { 6, 3, hitOf() } }, {} },
        { "off the grid by 7/24, and a roll of four", bytesOf (nudged), 50.0, 16, { { 4, 4, hitOf (100, 7) }, { 5, 8, hitOf (100, 0, true) } }, {} },
        { "a roll of three where the kit rolls four", bytesOf (rollOfThree), 50.0, 16, { { 3, 0, hitOf (100, 0, true) } },
          "A roll of 3 hits (part and step: D# 1) plays as the kit's 4." },
        { "three bars into a pattern of at most 32 steps", bytesOf (threeBars), 50.0, 32, { { 0, 0, hitOf() }, { 0, 16, hitOf() } },
          "The file is 48 steps long: what lies beyond step 32 (16 steps, 2 hits) is left out." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StepSequencer::Settings settings;
        settings.swing = c.swing;
        const auto result = import (c.bytes, settings);
        ASSERT_TRUE (result.pattern.has_value()) << result.message;
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (result.pattern->length, c.length);
        PatternBank::Pattern expected;
        expected.length = c.length;
        for (const auto& hit : c.hits)
            expected.setStep (hit.part, hit.step, hit.hit);
        EXPECT_EQ (*result.pattern, expected);
    }

    // Division 960 against 96: the same pattern.
    const auto fine = fileOf ({ { 0, 36 }, { 240, 38, 90 }, { 480, 42, 127 } }, 960, 3840);
    EXPECT_EQ (*import (bytesOf (fine)).pattern, *import (bytesOf (plain)).pattern);

    // The notes of the Pattern Select channel pick patterns: they are left out.
    StepSequencer::Settings selecting;
    selecting.selectChannel = 2;
    EXPECT_FALSE (import (bytesOf (typeOne, 1), selecting).pattern->step (2, 4).trigger);
}

TEST_F (PatternMidiImportTest, FilesThatGiveNothingOrAreBrokenAreRefusedWhole)
{
    juce::MidiFile tempoOnly;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempoOnly.setTicksPerQuarterNote (960);
    tempoOnly.addTrack (track);

    const auto good = bytesOf (fileOf ({ { 0, 36 }, { 24, 38 } }, 96, 384));
    const auto cut = [&good] (size_t bytes) { return juce::MemoryBlock (good.getData(), bytes); };
    auto pastTheEnd = good;
    pastTheEnd[21] = (char) 0x7f; // the track's length, low byte of four
    // A header and a track whose first event is a data byte with no status before it.
    const unsigned char noStatus[] { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                     'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0x24, 0x64, 0x00 };
    juce::MemoryBlock noise (10 * 1024 * 1024);
    juce::Random random (3);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryBlock smpte = good;
    smpte[12] = (char) 0xe7; // -25 frames a second
    smpte[13] = (char) 40;

    const std::pair<juce::MemoryBlock, const char*> cases[] {
        { bytesOf (tempoOnly), "The file holds no notes to import." },
        { juce::MemoryBlock ("RIFF not a MIDI file at all", 27), "The file is not a standard MIDI file." },
        { cut (good.getSize() - 3), "The file is cut short: a chunk runs past the end of the file." },
        { cut (10), "The file is not a standard MIDI file." },
        { pastTheEnd, "The file is cut short: a chunk runs past the end of the file." },
        { juce::MemoryBlock (noStatus, sizeof (noStatus)), "The file is malformed: a running status with no status before it." },
        { noise, "The file is larger than 1 MB, more than any pattern needs." },
        { smpte, "The file counts time in frames (SMPTE), which a pattern cannot follow." },
    };
    for (const auto& [bytes, message] : cases)
    {
        const auto result = import (bytes);
        EXPECT_FALSE (result.pattern.has_value()) << message;
        EXPECT_EQ (result.message, message);
    }
}
