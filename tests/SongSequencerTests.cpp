// How the sequencer plays a song: a chain laid out from the song position,
// patterns picked by note or by the Pattern parameter at END, BAR or STEP,
// and fills by themselves. Every case names the step each hit must land on
// and compares samples, at several block sizes.

#include "SequencerTestHelpers.h"

#include <functional>
#include <map>

namespace
{
using namespace sequencer_test;
using Settings = StepSequencer::Settings;
using Type = StepCondition::Type;

constexpr double bpm = 120.0;
constexpr juce::int64 samplesPerStep = 6000; // 1/16 at 120 BPM
constexpr double quartersPerSample = bpm / (60.0 * sampleRate);

Settings songSettings()
{
    Settings settings;
    settings.on = true;
    return settings;
}

Step trigger (StepCondition condition = {})
{
    Step step;
    step.trigger = true;
    step.values.condition = condition;
    return step;
}

PatternChain::Entries chainOf (std::initializer_list<PatternChain::Entry> entries)
{
    PatternChain::Entries chain;
    for (const auto& entry : entries)
        chain.add (entry);
    return chain;
}

// Patterns that say who they are: pattern p plays part p on every step.
void markEveryStep (PatternBank& bank, int pattern)
{
    for (int s = 0; s < bank.lengthOf (pattern); ++s)
        bank.setStep (pattern, pattern, s, trigger());
}

// A host from `ppq` for `samples`, in blocks of `blockSize`, the Pattern
// parameter moved as `automate` says at each block's start, and pattern-pick
// notes at their samples from the host's start.
struct Song
{
    Song (double ppqToStartAt, juce::int64 samplesToPlay, int blockSizeToUse = 512)
        : ppq (ppqToStartAt), samples (samplesToPlay), blockSize (blockSizeToUse)
    {
    }

    double ppq;
    juce::int64 samples;
    int blockSize;
    std::vector<PatternPicks::Pick> picks; // sample from the start, pattern
    std::function<void (juce::int64 blockStart, Settings&)> automate;
    std::optional<double> loopEnd;
};

// Picks go through the same filter the processor uses, as notes on channel 16.
std::vector<Hit> playSong (StepSequencer& sequencer, const PatternBank& bank, Settings settings, const Song& song)
{
    std::vector<Hit> hits;
    juce::MidiBuffer out, midi, rest;
    rest.ensureSize (4096);
    PatternPicks picks;
    size_t nextPick = 0;
    for (juce::int64 done = 0; done < song.samples; done += song.blockSize)
    {
        const auto numSamples = (int) std::min ((juce::int64) song.blockSize, song.samples - done);
        if (song.automate)
            song.automate (done, settings);
        midi.clear();
        for (; nextPick < song.picks.size() && song.picks[nextPick].sample < done + numSamples; ++nextPick)
            midi.addEvent (juce::MidiMessage::noteOn (16, PatternPicks::noteFor (song.picks[nextPick].pattern), (juce::uint8) 100),
                           (int) (song.picks[nextPick].sample - done));
        picks.clear();
        picks.take (midi, 16, rest);
        out.clear();
        const StepSequencer::Transport transport { true, song.ppq + (double) done * quartersPerSample, bpm, song.loopEnd };
        sequencer.process (transport, settings, bank, numSamples, out, &picks);
        for (const auto metadata : out)
            hits.push_back ({ done + metadata.samplePosition, metadata.getMessage().getNoteNumber() - StepSequencer::firstNote,
                              metadata.getMessage().getVelocity() });
    }
    return hits;
}

std::vector<Hit> playSong (const PatternBank& bank, const Settings& settings, const Song& song)
{
    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    return playSong (sequencer, bank, settings, song);
}

// The hits of a part, as the steps of the song they land on, for a host that
// started on a step.
std::vector<juce::int64> stepsOf (const std::vector<Hit>& hits, int part, double ppq = 0.0)
{
    std::vector<juce::int64> steps;
    const auto firstStep = std::llround (ppq * 4.0);
    for (const auto& hit : hits)
        if (hit.part == part)
        {
            EXPECT_EQ (hit.sample % samplesPerStep, 0) << "part " << part << " off its step's sample";
            steps.push_back (firstStep + hit.sample / samplesPerStep);
        }
    return steps;
}

std::vector<juce::int64> range (juce::int64 from, juce::int64 to, juce::int64 every = 1)
{
    std::vector<juce::int64> steps;
    for (auto s = from; s < to; s += every)
        steps.push_back (s);
    return steps;
}
}

TEST (SongSequencer, AChainPlaysWhatTheSongPositionHasThere)
{
    // A (16 steps) twice, B (8) once, C (12) three times: 76 steps a round.
    PatternBank bank;
    bank.setLength (1, 8);
    bank.setLength (2, 12);
    for (int p = 0; p < 3; ++p)
        markEveryStep (bank, p);
    bank.chain.set (chainOf ({ { 0, 2 }, { 1, 1 }, { 2, 3 } }));
    auto settings = songSettings();
    settings.chain = true;

    const auto patternAt = [] (juce::int64 step) { const auto m = step % 76; return m < 32 ? 0 : m < 40 ? 1 : 2; };
    const auto expected = [&] (juce::int64 from, juce::int64 to, int part)
    {
        std::vector<juce::int64> steps;
        for (auto s = from; s < to; ++s)
            if (patternAt (s) == part)
                steps.push_back (s);
        return steps;
    };

    for (const auto blockSize : { 1, 37, 512 })
    {
        SCOPED_TRACE ("block " + std::to_string (blockSize));
        // Two rounds from bar 1.
        const auto fromStart = playSong (bank, settings, { 0.0, 152 * samplesPerStep, blockSize });
        for (int part = 0; part < 3; ++part)
            EXPECT_EQ (stepsOf (fromStart, part), expected (0, 152, part)) << "part " << part;

        // From bar 5 (step 64, in C's second pass) on, what bar 1 had there.
        const auto fromBar5 = playSong (bank, settings, { 16.0, 40 * samplesPerStep, blockSize });
        for (int part = 0; part < 3; ++part)
            EXPECT_EQ (stepsOf (fromBar5, part, 16.0), expected (64, 104, part)) << "part " << part;

        // A host loop over bars 3 to 6 (steps 32 to 96) crosses B, C and the
        // next round's A at their samples, the same every time round.
        StepSequencer sequencer;
        sequencer.prepare (sampleRate);
        for (int round = 0; round < 3; ++round)
        {
            Song loop { 8.0, 64 * samplesPerStep, blockSize };
            loop.loopEnd = 24.0;
            const auto looped = playSong (sequencer, bank, settings, loop);
            for (int part = 0; part < 3; ++part)
                EXPECT_EQ (stepsOf (looped, part, 8.0), expected (32, 96, part)) << "round " << round << ", part " << part;
        }
    }

    // On the own clock the chain starts from PLAY and over again after its last entry.
    StepSequencer own;
    own.prepare (sampleRate);
    own.setFreeRunning (true);
    std::vector<Block> blocks (152 * samplesPerStep / 500, Block { {}, 500 });
    settings.tempo = bpm;
    const auto freeRunning = play (own, bank, settings, blocks);
    for (int part = 0; part < 3; ++part)
        EXPECT_EQ (stepsOf (freeRunning, part), expected (0, 152, part)) << "own clock, part " << part;
    EXPECT_EQ (own.getPlayingEntry(), 2);
    EXPECT_EQ (own.getPlayingPass(), 2);
}

TEST (SongSequencer, PassesRowsAndFirstCountFromEachEntrysStart)
{
    // A three times, B once, A twice. A: part 0 FIRST, part 1 the 2nd of
    // every 3 passes, part 2 a row of 12 steps with a hit on its first.
    PatternBank bank;
    bank.setStep (0, 0, 0, trigger ({ Type::first, 1, 1 }));
    bank.setStep (0, 1, 0, trigger (*StepCondition::ratio (2, 3)));
    bank.setStep (0, 2, 0, trigger());
    bank.setRowLength (0, 2, 12);
    bank.setStep (1, 3, 0, trigger());
    bank.chain.set (chainOf ({ { 0, 3 }, { 1, 1 }, { 0, 2 } }));
    auto settings = songSettings();
    settings.chain = true;

    const auto fromStart = playSong (bank, settings, { 0.0, 96 * samplesPerStep, 37 });
    EXPECT_EQ (stepsOf (fromStart, 0), (std::vector<juce::int64> { 0, 64 })) << "FIRST in each entry's first pass";
    EXPECT_EQ (stepsOf (fromStart, 1), (std::vector<juce::int64> { 16, 80 })) << "2:3 counts the entry's passes";
    EXPECT_EQ (stepsOf (fromStart, 2), (std::vector<juce::int64> { 0, 12, 24, 36, 64, 76, 88 })) << "the row starts over at each entry";
    EXPECT_EQ (stepsOf (fromStart, 3), (std::vector<juce::int64> { 48 }));

    // Started in the first entry's second pass: FIRST waits for the next entry.
    const auto fromBar2 = playSong (bank, settings, { 4.0, 80 * samplesPerStep, 512 });
    EXPECT_EQ (stepsOf (fromBar2, 0, 4.0), (std::vector<juce::int64> { 64 }));
    EXPECT_EQ (stepsOf (fromBar2, 1, 4.0), (std::vector<juce::int64> { 16, 80 }));
}

TEST (SongSequencer, APickTakesOverAtEndBarOrStepToTheSample)
{
    // A (6 steps): part 0 on every step. B (16): part 1 on every step and part
    // 2 on its first, which shows where B's step 1 fell.
    PatternBank bank;
    bank.setLength (0, 6);
    markEveryStep (bank, 0);
    markEveryStep (bank, 1);
    bank.setStep (1, 2, 0, trigger());

    using Switch = Settings::Switch;
    struct Case
    {
        const char* what;
        Switch switchAt;
        bool byNote;
        juce::int64 pickSample;
        juce::int64 switchStep, firstB; // where B takes over, and where its step 1 plays first
    };
    const Case cases[] {
        // In the middle of step 3: A ends at step 6, the bar at 16, the step at 4.
        { "END by the parameter keeps the song's count", Switch::end, false, 20000, 6, 16 },
        { "END by a note starts B over", Switch::end, true, 20000, 6, 6 },
        { "BAR by the parameter", Switch::bar, false, 20000, 16, 16 },
        { "BAR by a note", Switch::bar, true, 20000, 16, 16 },
        { "STEP by the parameter keeps the step", Switch::step, false, 20000, 4, 16 },
        { "STEP by a note keeps the step", Switch::step, true, 20000, 4, 16 },
        // Exactly on the boundary: there, not one later.
        { "END by a note on A's end", Switch::end, true, 6 * samplesPerStep, 6, 6 },
        { "BAR by a note on the bar line", Switch::bar, true, 16 * samplesPerStep, 16, 16 },
        { "STEP by a note on a step", Switch::step, true, 5 * samplesPerStep, 5, 16 },
        { "END by a note a sample after A's end", Switch::end, true, 6 * samplesPerStep + 1, 12, 12 },
    };
    for (const auto& c : cases)
        for (const auto blockSize : { 1, 37, 512 })
        {
            if (! c.byNote && blockSize != 1)
                continue; // the parameter moves at a block's start: one sample's blocks put it anywhere
            SCOPED_TRACE (std::string (c.what) + ", block " + std::to_string (blockSize));
            auto settings = songSettings();
            settings.switchAt = c.switchAt;
            Song song { 0.0, 40 * samplesPerStep, blockSize };
            if (c.byNote)
                song.picks = { { (int) c.pickSample, 1 } };
            else
                song.automate = [&c] (juce::int64 blockStart, Settings& s) { s.pattern = blockStart >= c.pickSample ? 1 : 0; };
            const auto hits = playSong (bank, settings, song);
            EXPECT_EQ (stepsOf (hits, 0), range (0, c.switchStep));
            EXPECT_EQ (stepsOf (hits, 1), range (c.switchStep, 40));
            EXPECT_EQ (stepsOf (hits, 2), range (c.firstB, 40, 16));
        }
}

TEST (SongSequencer, PicksWaitWhileAChainPlaysAndTheParameterWaitsForChainOff)
{
    PatternBank bank;
    for (int p = 0; p < 3; ++p)
        markEveryStep (bank, p);
    bank.chain.set (chainOf ({ { 2, 1 } }));
    auto settings = songSettings();
    settings.chain = true;
    settings.pattern = 1;

    // A note picks nothing while the chain plays; Chain OFF at step 20 hands
    // over to the Pattern parameter at the chain pattern's end.
    Song song { 0.0, 40 * samplesPerStep };
    song.picks = { { 1000, 0 } };
    song.automate = [] (juce::int64 blockStart, Settings& s) { s.chain = blockStart < 20 * samplesPerStep; };
    const auto hits = playSong (bank, settings, song);
    EXPECT_TRUE (stepsOf (hits, 0).empty());
    EXPECT_EQ (stepsOf (hits, 2), range (0, 32));
    EXPECT_EQ (stepsOf (hits, 1), range (32, 40));

    // With no entries the chain decides nothing: the Pattern parameter plays.
    bank.chain.clear();
    EXPECT_EQ (stepsOf (playSong (bank, settings, { 0.0, 16 * samplesPerStep }), 1), range (0, 16));
}

TEST (SongSequencer, AutoFillPlaysFillsInTheLastPassOfEveryFewOrOfEachEntry)
{
    // Part 0 plays FILL on step 1, part 1 NOT FILL.
    PatternBank bank;
    for (int p = 0; p < 2; ++p)
    {
        bank.setStep (p, 0, 0, trigger ({ Type::fill, 1, 1 }));
        bank.setStep (p, 1, 0, trigger ({ Type::notFill, 1, 1 }));
    }
    using AutoFill = Settings::AutoFill;
    auto settings = songSettings();
    const Song eightBars { 0.0, 128 * samplesPerStep, 37 };

    settings.autoFill = AutoFill::every4;
    auto hits = playSong (bank, settings, eightBars);
    EXPECT_EQ (stepsOf (hits, 0), (std::vector<juce::int64> { 48, 112 }));
    EXPECT_EQ (stepsOf (hits, 1), (std::vector<juce::int64> { 0, 16, 32, 64, 80, 96 }));

    // From bar 3 on, counted from the song position all the same.
    hits = playSong (bank, settings, { 8.0, 64 * samplesPerStep, 512 });
    EXPECT_EQ (stepsOf (hits, 0, 8.0), (std::vector<juce::int64> { 48 }));

    // ENTRY: A three times, B twice.
    bank.chain.set (chainOf ({ { 0, 3 }, { 1, 2 } }));
    settings.chain = true;
    settings.autoFill = AutoFill::entry;
    hits = playSong (bank, settings, eightBars);
    EXPECT_EQ (stepsOf (hits, 0), (std::vector<juce::int64> { 32, 64, 112 }));
    EXPECT_EQ (stepsOf (hits, 1), (std::vector<juce::int64> { 0, 16, 48, 80, 96 }));

    // The Fill switch still turns fills on beside it.
    settings.fill = true;
    EXPECT_EQ (stepsOf (playSong (bank, settings, eightBars), 0), range (0, 128, 16));
}

TEST (SongSequencer, PickNotesAreTakenOutOfTheirChannelOnly)
{
    juce::MidiBuffer midi, rest;
    rest.ensureSize (1024);
    midi.addEvent (juce::MidiMessage::noteOn (16, 50, (juce::uint8) 90), 10); // D: pattern C
    midi.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 10);  // a part note at the same sample
    midi.addEvent (juce::MidiMessage::noteOff (16, 50), 20);
    midi.addEvent (juce::MidiMessage::controllerEvent (16, 7, 100), 30);
    midi.addEvent (juce::MidiMessage::noteOn (16, 83, (juce::uint8) 1), 40); // B: pattern L

    PatternPicks picks;
    ASSERT_TRUE (picks.take (midi, 16, rest));
    std::vector<std::pair<int, int>> taken;
    for (const auto& pick : picks)
        taken.push_back ({ pick.sample, pick.pattern });
    EXPECT_EQ (taken, (std::vector<std::pair<int, int>> { { 10, 2 }, { 40, 11 } }));
    std::vector<int> kept;
    for (const auto metadata : rest)
        kept.push_back (metadata.getMessage().getChannel());
    EXPECT_EQ (kept, (std::vector<int> { 1, 16 })) << "the part note and the controller go on";

    EXPECT_FALSE (picks.take (midi, 3, rest)) << "nothing on channel 3";
    EXPECT_TRUE (picks.isEmpty());
}
