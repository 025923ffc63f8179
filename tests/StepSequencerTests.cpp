// Where the sequencer's hits land: every case plays a transport block by block
// and compares each hit's sample with the position worked out from the tempo,
// the song position, the step grid, swing and fills.

#include "SequencerTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
using namespace sequencer_test;

// Part 0 plays every step; part 1 every fourth step, accented; part 2 steps 3
// and 11 with a fill. Length 16.
const PatternBank& makeBank()
{
    // One bank serves all callers. Writing the same steps again on a later call changes nothing,
    // and the const reference keeps tests from altering it; a test that needs another pattern
    // builds its own.
    static PatternBank bank;
    for (int step = 0; step < 16; ++step)
    {
        bank.setStep (0, 0, step, PatternBank::Flag::trigger, true);
        if (step % 4 == 0)
        {
            bank.setStep (0, 1, step, PatternBank::Flag::trigger, true);
            bank.setStep (0, 1, step, PatternBank::Flag::accent, true);
        }
    }
    // Counted from zero, so these are steps 3 and 11. expectedHits spells out the same pattern by
    // hand, so a change here has to be made there too.
    for (auto step : { 2, 10 })
    {
        bank.setStep (0, 2, step, PatternBank::Flag::trigger, true);
        bank.setStep (0, 2, step, PatternBank::Flag::fill, true);
    }
    return bank;
}

// What makeBank's pattern should play from `ppq` for `seconds` at `bpm`.
std::vector<Hit> expectedHits (double ppq, double bpm, double seconds, const StepSequencer::Settings& settings)
{
    const auto qps = StepSequencer::quartersPerStep (settings.rateIndex);
    const auto fills = StepSequencer::fillHits (settings.fillRateIndex);
    const auto samplesPerQuarter = 60.0 * sampleRate / bpm;
    const auto total = (juce::int64) (seconds * sampleRate);
    std::vector<Hit> hits;
    // n counts steps from the song start even when ppq lies far into the song, so n % 16 is the
    // step the song position gives. Steps before ppq are walked through as well and their hits
    // dropped below. The loop ends at the first step that starts at or after the end of the
    // window.
    for (juce::int64 n = 0;; ++n)
    {
        if (hitTime (n, 0, fills, qps, settings.swing) >= ppq + (double) total / samplesPerQuarter)
            break;
        const auto s = (int) (n % 16);
        for (int k = 0; k < fills; ++k)
        {
            const auto t = hitTime (n, k, fills, qps, settings.swing);
            const auto sample = (juce::int64) std::llround ((t - ppq) * samplesPerQuarter);
            // Hits are dropped one at a time, not by step: a roll already under way at ppq keeps
            // its later hits, and one that crosses the end loses those past it. The half sample of
            // slack keeps a hit that rounding error puts just before ppq, which then lands on
            // sample 0.
            if (t < ppq - 0.5 / samplesPerQuarter || sample >= total)
                continue;
            if (k == 0)
                hits.push_back ({ sample, 0, 100 });
            if (k == 0 && s % 4 == 0)
                hits.push_back ({ sample, 1, 127 });
            if (s == 2 || s == 10)
                hits.push_back ({ sample, 2, 100 });
        }
    }
    return hits;
}

StepSequencer::Settings settingsWith (int rateIndex, double swing, int fillRateIndex)
{
    StepSequencer::Settings settings;
    settings.on = true;
    settings.rateIndex = rateIndex;
    settings.swing = swing;
    settings.fillRateIndex = fillRateIndex;
    return settings;
}
}

TEST (StepSequencer, HitsLandOnTheirSampleWithAHostPlayingSteadily)
{
    // The rows mix the settings rather than trying every combination. Quarter 13.37 lies between
    // two steps at each unswung rate; in sixteenths it is step 53.48.
    struct Case { int rate; double swing; int fill; double bpm; int block; double ppq; };
    // rate: 0 1/8, 1 1/8T, 2 1/16, 3 1/16T, 4 1/32; fill: 0 two hits, 4 eight
    const Case cases[] = {
        { 0, 50.0, 0, 120.0, 512, 0.0 },    { 1, 50.0, 4, 123.45, 32, 0.0 },  { 2, 58.0, 0, 60.0, 4096, 13.37 },
        { 3, 75.0, 4, 240.0, 1, 0.0 },      { 4, 58.0, 4, 123.45, 512, 13.37 }, { 2, 75.0, 0, 240.0, 32, 13.37 },
        { 4, 50.0, 0, 60.0, 1, 13.37 },     { 0, 75.0, 4, 240.0, 4096, 0.0 }, { 1, 58.0, 0, 60.0, 512, 13.37 },
        { 2, 50.0, 4, 123.45, 4096, 0.0 },  { 3, 58.0, 0, 123.45, 32, 13.37 },
    };

    for (const auto& c : cases)
    {
        const auto what = "rate " + std::to_string (c.rate) + ", swing " + std::to_string (c.swing) + ", fill "
                          + std::to_string (c.fill) + ", " + std::to_string (c.bpm) + " BPM, block " + std::to_string (c.block)
                          + ", from quarter " + std::to_string (c.ppq);
        const auto& bank = makeBank();
        const auto settings = settingsWith (c.rate, c.swing, c.fill);
        const auto seconds = c.block == 1 ? 2.0 : 6.0;
        StepSequencer sequencer;
        sequencer.prepare (sampleRate);
        const auto hits = play (sequencer, bank, settings, steadyHost (c.ppq, c.bpm, c.block, seconds));
        expectSameHits (hits, expectedHits (c.ppq, c.bpm, seconds, settings), what);
    }
}

TEST (StepSequencer, ALoopBackPlaysTheLoopStartOnceAndEveryPassTheSame)
{
    // 120 BPM, blocks of 500 samples: the loop of four quarters (96000 samples)
    // ends exactly at a block's end, and the next block starts at the loop start.
    const auto& bank = makeBank();
    const auto settings = settingsWith (2, 58.0, 2);
    std::vector<Block> blocks;
    // Each pass repeats the same 192 blocks, so the position falls back to 0 while the samples run
    // on. The step at quarter 4 is also the one at the loop start and may sound only once.
    for (int pass = 0; pass < 3; ++pass)
        for (auto& block : steadyHost (0.0, 120.0, 500, 2.0))
            blocks.push_back (block);

    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    const auto hits = play (sequencer, bank, settings, blocks);
    const auto onePass = expectedHits (0.0, 120.0, 2.0, settings);
    // A loop start heard twice or not at all already shows in the count. The test has to stop
    // here, since the slices below would otherwise run past the end of `hits`.
    ASSERT_EQ (hits.size(), 3 * onePass.size());
    for (int pass = 0; pass < 3; ++pass)
    {
        const std::vector<Hit> passHits (hits.begin() + pass * (long) onePass.size(), hits.begin() + (pass + 1) * (long) onePass.size());
        auto shifted = onePass;
        for (auto& hit : shifted)
            hit.sample += pass * 96000;
        expectSameHits (passHits, shifted, "pass " + std::to_string (pass));
    }
}

TEST (StepSequencer, ATempoChangeBetweenBlocksMovesTheGridFromThere)
{
    const auto& bank = makeBank();
    const auto settings = settingsWith (2, 50.0, 2);
    auto blocks = steadyHost (0.0, 120.0, 512, 1.0);
    // These numbers belong together: one second at 120 BPM is two quarters, so the second run
    // starts at quarter 2 and sample 48000. Any other position would test a jump along with the
    // new tempo.
    const auto changeSample = (juce::int64) sampleRate;
    const auto changePpq = 2.0;
    for (auto& block : steadyHost (changePpq, 90.0, 512, 2.0))
        blocks.push_back (block);

    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    const auto hits = play (sequencer, bank, settings, blocks);

    // The grid from the change on is the grid a host starting there at 90 BPM gives.
    auto expected = expectedHits (0.0, 120.0, (double) changeSample / sampleRate, settings);
    for (auto hit : expectedHits (changePpq, 90.0, 2.0, settings))
    {
        // expectedHits counts from its own start, so the shift is right only while the first run's
        // blocks add up to changeSample samples. Quarter 2 is step 8, due at sample 48000; at 90
        // BPM the next step follows 8000 samples later, not 6000.
        hit.sample += changeSample;
        expected.push_back (hit);
    }
    expectSameHits (hits, expected, "tempo change");
}

TEST (StepSequencer, APatternOfSevenStepsStartedMidSongPlaysTheStepTheSongPositionGives)
{
    // Part s plays step s only, so the part names the step that sounds.
    PatternBank bank;
    // With seven steps, counting from the start of playing or taking the song step mod 16 would
    // give another part than the song position does.
    bank.setLength (0, 7);
    for (int step = 0; step < 7; ++step)
        bank.setStep (0, step, step, PatternBank::Flag::trigger, true);

    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    const auto hits = play (sequencer, bank, settingsWith (2, 50.0, 2), steadyHost (13.37, 100.0, 256, 2.0));
    ASSERT_FALSE (hits.empty());
    const auto samplesPerStep = 0.25 * 60.0 * sampleRate / 100.0;
    // 13.37 / 0.25 is 53.48, so step 54 is the first to start after the song position. It is due
    // at 0.52 * 7200 = 3744 samples, and 54 % 7 makes it part 5.
    const auto firstStep = (juce::int64) std::ceil (13.37 / 0.25); // 54
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto n = firstStep + (juce::int64) i;
        EXPECT_EQ (hits[i].part, (int) (n % 7)) << "hit " << i;
        EXPECT_NEAR ((double) hits[i].sample, ((double) n * 0.25 - 13.37) / 0.25 * samplesPerStep, 1.0) << "hit " << i;
    }
}

TEST (StepSequencer, RoughTransports)
{
    const auto& bank = makeBank();
    const auto settings = settingsWith (2, 50.0, 4);
    struct Case { const char* what; std::function<std::vector<Block>()> blocks; std::function<std::vector<Hit>()> expected; double toleranceSamples; };

    const Case cases[] = {
        { "positions wandering by up to a millisecond",
          []
          {
              // The fixed seed repeats the same wander on each run, and the first block keeps its
              // exact position, so the song start stays put. A millisecond at 120 BPM is 0.002
              // quarters or 48 samples; the case allows 49.
              std::mt19937 random (7);
              std::uniform_real_distribution<double> wander (-0.001, 0.001);
              auto blocks = steadyHost (0.0, 120.0, 256, 4.0);
              for (size_t i = 1; i < blocks.size(); ++i)
                  *blocks[i].transport.ppq += wander (random) * 120.0 / 60.0;
              return blocks;
          },
          [&settings] { return expectedHits (0.0, 120.0, 4.0, settings); }, 0.001 * sampleRate + 1.0 },
        { "a count-in from two quarters before the song start",
          [] { return steadyHost (-2.0, 120.0, 300, 3.0); },
          [&settings]
          {
              // Three seconds from quarter -2 are one second of count-in, in which nothing may
              // play, and two of song.
              auto hits = expectedHits (0.0, 120.0, 2.0, settings);
              for (auto& hit : hits)
                  hit.sample += 48000; // two quarters at 120 BPM
              return hits;
          }, 1.0 },
        { "a host playing without a position runs the own clock at the host's tempo",
          []
          {
              auto blocks = steadyHost (0.0, 140.0, 512, 3.0);
              for (auto& block : blocks)
                  block.transport.ppq.reset();
              return blocks;
          },
          [&settings] { return expectedHits (0.0, 140.0, 3.0, settings); }, 1.0 },
    };

    for (const auto& c : cases)
    {
        StepSequencer sequencer;
        sequencer.prepare (sampleRate);
        // A wandering host's last block may reach a millisecond further.
        const auto beforeTheEnd = [] (std::vector<Hit> hits)
        {
            // Each case is compared over its first 96000 samples, with the expected list cut the
            // same way. For the count-in that leaves one second of silence and one of song.
            hits.erase (std::remove_if (hits.begin(), hits.end(), [] (auto& h) { return h.sample >= 2 * (juce::int64) sampleRate; }), hits.end());
            return hits;
        };
        const auto hits = beforeTheEnd (play (sequencer, bank, settings, c.blocks()));
        const auto expected = beforeTheEnd (c.expected());
        // Hits are paired by index below, so the lists must be equally long. Velocity is not
        // compared here.
        ASSERT_EQ (hits.size(), expected.size()) << c.what;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_NEAR ((double) hits[i].sample, (double) expected[i].sample, c.toleranceSamples) << c.what << ", hit " << i;
            EXPECT_EQ (hits[i].part, expected[i].part) << c.what << ", hit " << i;
        }
    }
}

TEST (StepSequencer, AFarPositionIsARelocation)
{
    // Two quarters of song, then a jump to quarter 8: the step there plays at
    // the block's first sample, as if the host had started there.
    const auto& bank = makeBank();
    const auto settings = settingsWith (2, 50.0, 2);
    // Half a second is 50 blocks of 480 samples, so the jump falls exactly between two blocks, at
    // sample 24000. Quarter 8 is step 32, the first of the pattern, so parts 0 and 1 must both
    // sound there.
    auto blocks = steadyHost (0.0, 120.0, 480, 0.5);
    for (auto& block : steadyHost (8.0, 120.0, 480, 0.5))
        blocks.push_back (block);

    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    auto expected = expectedHits (0.0, 120.0, 0.5, settings);
    for (auto hit : expectedHits (8.0, 120.0, 0.5, settings))
    {
        hit.sample += 24000;
        expected.push_back (hit);
    }
    expectSameHits (play (sequencer, bank, settings, blocks), expected, "jump");
}

TEST (StepSequencer, PatternChangesWaitForTheEndAndStoppingEndsThePattern)
{
    // Pattern A (4 steps): part 0 on every step. Pattern B (3 steps): part 1.
    PatternBank bank;
    // The different lengths show which step a new pattern starts on: song step 4 is step 0 of A
    // but step 1 of B.
    bank.setLength (0, 4);
    bank.setLength (1, 3);
    for (int step = 0; step < 4; ++step)
    {
        bank.setStep (0, 0, step, PatternBank::Flag::trigger, true);
        bank.setStep (1, 1, step, PatternBank::Flag::trigger, true);
    }
    auto settings = settingsWith (2, 50.0, 2);
    StepSequencer sequencer;
    sequencer.prepare (sampleRate);
    juce::MidiBuffer midi;
    const auto samplesPerStep = 6000; // 1/16 at 120 BPM
    juce::int64 position = 0;
    std::vector<int> parts;
    // Position and collected parts live outside the lambda and carry on from call to call; the
    // position moves on even while the host is stopped. One block is exactly one step.
    const auto runSteps = [&] (int steps, bool playing = true)
    {
        for (int i = 0; i < steps; ++i, position += samplesPerStep)
        {
            midi.clear();
            sequencer.process ({ playing, (double) position / 24000.0, 120.0 }, settings, bank, samplesPerStep, midi);
            for (const auto m : midi)
                parts.push_back (m.getMessage().getNoteNumber() - StepSequencer::firstNote);
        }
    };

    runSteps (2); // steps 0 and 1 of A
    // The change is asked for after two of A's four steps; steps 2 and 3 must still come from A.
    settings.pattern = 1;
    runSteps (1);
    EXPECT_EQ (sequencer.getPlayingPattern(), 0) << "B waits while A plays";
    runSteps (1);
    runSteps (1); // step 4: A wraps, B starts at step 4 mod 3 = 1
    EXPECT_EQ (sequencer.getPlayingPattern(), 1);
    EXPECT_EQ (sequencer.getPlayingStep(), 1);
    EXPECT_EQ (parts, (std::vector<int> { 0, 0, 0, 0, 1 }));

    parts.clear();
    runSteps (2, false);
    EXPECT_TRUE (parts.empty()) << "stopping ends the pattern";
    EXPECT_FALSE (sequencer.isPlaying());

    // Stopped, a change takes effect at once.
    settings.pattern = 0;
    // No pattern end comes while stopped, so a single stopped block has to be enough to switch
    // back.
    runSteps (1, false);
    EXPECT_EQ (sequencer.getPlayingPattern(), 0);

    // Off, nothing plays even while the host does.
    settings.on = false;
    runSteps (2);
    EXPECT_TRUE (parts.empty());
}

TEST (StepSequencer, FreeRunningStartsAtStepOneAndTheHostTakesOver)
{
    const auto& bank = makeBank();
    auto settings = settingsWith (2, 50.0, 2);
    // One sequencer goes through the phases below in order, each starting from what the last left
    // behind. 100 BPM is neither host's tempo, so hits timed by the wrong source would be off.
    settings.tempo = 100.0;
    StepSequencer sequencer;
    sequencer.prepare (sampleRate);

    // A stopped host with a position (the standalone has none at all).
    std::vector<Block> stopped (100, Block { { false, 37.3, 130.0 }, 512 });
    EXPECT_TRUE (play (sequencer, bank, settings, stopped).empty());

    sequencer.setFreeRunning (true);
    // The empty transport stands for no host, which leaves settings.tempo to set the pace. 200
    // blocks of 512 are 102400 samples, a little over two seconds.
    std::vector<Block> noHost (200, Block { {}, 512 });
    noHost.insert (noHost.begin() + 100, Block { {}, 0 }); // an empty block moves nothing
    expectSameHits (play (sequencer, bank, settings, noHost), expectedHits (0.0, 100.0, 200 * 512 / sampleRate, settings),
                    "free running at the Tempo parameter");
    EXPECT_TRUE (sequencer.isPlaying());
    EXPECT_FALSE (sequencer.isFollowingHost());

    // The host starts at quarter 6: it leads, and free running is over.
    expectSameHits (play (sequencer, bank, settings, steadyHost (6.0, 150.0, 512, 1.0)), expectedHits (6.0, 150.0, 1.0, settings),
                    "host");
    EXPECT_TRUE (sequencer.isFollowingHost());
    EXPECT_FALSE (sequencer.isFreeRunning());
    // The same stopped host as at the beginning: silence here shows that free running does not
    // resume when the host stops.
    EXPECT_TRUE (play (sequencer, bank, settings, stopped).empty());
}
