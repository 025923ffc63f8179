/*
 * Plays single hits on one voice and measures their pitch, level, spectrum and length against
 * worked-out values. Each test fills in a part's settings, starts a note whose pitch class selects
 * that part, and renders the part's channel. A further render continues the same hit and passes
 * the settings on again before each block, which is how tests change parameters while a note
 * sounds. A low velocity is used where the drive stage would otherwise add harmonics.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// Magnitude of the component at `frequency` (single-bin DFT with a Hann window).
double toneMagnitude (const std::vector<float>& x, double frequency, double sampleRate, size_t from, size_t to)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        // The window fades to zero at the edges, so a tone that doesn't fit a whole number of
        // cycles spills little into other frequencies.
        const auto w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) (i - from) / (double) (to - from));
        const auto phase = 2.0 * pi * frequency * (double) i / sampleRate;
        re += w * x[i] * std::cos (phase);
        im += w * x[i] * std::sin (phase);
        windowSum += w;
    }
    // Correlating with a sine or cosine yields half the amplitude; the factor 2 and the window's
    // sum undo that, so a steady tone of amplitude 0.05 reads about 0.05.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

// A long, plain hit: 1 ms attack, 2 s linear release, filter wide open.
PartEngineSettings plainSine (float frequency)
{
    PartEngineSettings s;
    s.carrierFreq = frequency;
    s.modulatorFreq = 220.0f;
    s.attackMs = 1.0f;
    s.releaseMs = 2000.0f;
    s.cutoff = 18000.0f;
    // Lets the velocity given to start set the level, as the tests that play at 0.05 need.
    s.velocityTracking = true;
    return s;
}
}

TEST (Voice, NotesMapToPartsByPitchClass)
{
    EXPECT_EQ (VelmorinSynthVoice::partForNote (36), 0);
    EXPECT_EQ (VelmorinSynthVoice::partForNote (48), 0);
    EXPECT_EQ (VelmorinSynthVoice::partForNote (60), 0);
    EXPECT_EQ (VelmorinSynthVoice::partForNote (61), 1);
    // 127 = 10 x 12 + 7.
    EXPECT_EQ (VelmorinSynthVoice::partForNote (127), 7);
    // Notes outside 0 to 127 go to part 0 and aren't wrapped: 128 would otherwise give 8, and a
    // negative remainder could not index a part.
    EXPECT_EQ (VelmorinSynthVoice::partForNote (-5), 0);
    EXPECT_EQ (VelmorinSynthVoice::partForNote (128), 0);

    VoiceRig rig;
    rig.start (64); // E
    EXPECT_EQ (rig.voice.getCurrentPart(), 4);
    EXPECT_GT (peakOf (rig.render (4800, 4)), 0.0f);
    EXPECT_EQ (peakOf (rig.render (4800, 0)), 0.0f);
}

TEST (Voice, WithoutModulationPlaysASineAtTheCarrierFrequency)
{
    VoiceRig rig;
    rig.settings[0] = plainSine (1000.0f);
    rig.start (60, 0.05f); // small level keeps the drive stage linear
    const auto out = rig.render (48000, 0);

    EXPECT_NEAR (measureFrequency (out, rig.sampleRate, 4800), 1000.0, 0.05);

    // The level follows the linear release: 0.05 x (1 - t / 2 s).
    for (const auto seconds : { 0.25, 0.5, 0.75 })
    {
        // The 100 ms window is symmetrical about the centre, so a linear fall averages out to the
        // level there: at 0.5 s that is 0.05 x 0.75 = 0.0375.
        const auto centre = (size_t) (seconds * rig.sampleRate);
        const auto expected = 0.05 * (1.0 - seconds / 2.0);
        EXPECT_NEAR (toneMagnitude (out, 1000.0, rig.sampleRate, centre - 2400, centre + 2400), expected, 0.02 * expected);
    }

    // And nothing else: no harmonics above -60 dB.
    const auto fundamental = toneMagnitude (out, 1000.0, rig.sampleRate, 4800, 24000);
    for (const auto harmonic : { 2000.0, 3000.0, 5000.0 })
        EXPECT_LT (toneMagnitude (out, harmonic, rig.sampleRate, 4800, 24000), fundamental * 1e-3) << harmonic;
}

TEST (Voice, TunedModePitch)
{
    struct Case { float note, cents, expectedHz; };
    // The expected pitch is 440 x 2^((note - 69 + cents) / 12), with cents as a fraction of a
    // semitone: -0.5 is 50 cents down, 427.47 Hz.
    const Case cases[] = {
        { 69.0f, 0.0f, 440.0f },
        { 70.0f, 0.0f, 466.1638f },
        { 69.0f, 1.0f, 466.1638f }, // 100 cents is the next note
        { 57.0f, 0.0f, 220.0f },
        { 69.0f, -0.5f, 427.4741f },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig;
        rig.settings[0] = plainSine (1000.0f);
        // In this mode the note sets the pitch, so the 1000 Hz given to plainSine must have no
        // effect.
        rig.settings[0].tunedMode = true;
        rig.settings[0].carrierNote = c.note;
        rig.settings[0].carrierCents = c.cents;
        rig.start (60, 0.05f);
        EXPECT_NEAR (measureFrequency (rig.render (24000, 0), rig.sampleRate, 2400), c.expectedHz, 0.02)
            << "note " << c.note << " cents " << c.cents;
    }
}

TEST (Voice, ModulatorSpreadsTheSpectrum)
{
    // FM index 3000 * depth / fm: with depth 0.1 and fm 300 Hz the sidebands at
    // fc +- fm carry energy, which a plain sine does not.
    VoiceRig rig;
    rig.settings[0] = plainSine (1000.0f);
    rig.settings[0].modulatorFreq = 300.0f;
    rig.settings[0].fmDepth = 0.1f;
    rig.start (60, 0.05f);
    const auto out = rig.render (24000, 0);
    // The index is 3000 x 0.1 / 300 = 1. The limit is a tenth of the hit's level of 0.05, far
    // above what a plain sine would leave at these frequencies.
    EXPECT_GT (toneMagnitude (out, 1300.0, rig.sampleRate, 2400, 24000), 0.005);
    EXPECT_GT (toneMagnitude (out, 700.0, rig.sampleRate, 2400, 24000), 0.005);
}

TEST (Voice, PitchEnvelopeSweepsTowardsThreeKilohertz)
{
    // Depth 0.5 at the start of a 250 ms decay: 200 + 0.5 * (3000 - 200) = 1600 Hz.
    VoiceRig rig;
    rig.settings[0] = plainSine (200.0f);
    rig.settings[0].pitchDepth = 0.5f;
    rig.settings[0].pitchReleaseMs = 250.0f;
    rig.start (60, 0.05f);
    const auto out = rig.render (48000, 0);
    // 96 samples are 2 ms, about three cycles at 1600 Hz; the envelope has already begun to fall
    // by then, hence the wide tolerance.
    EXPECT_NEAR (measureFrequency (out, rig.sampleRate, 0, 96), 1600.0, 40.0);
    // The second half starts at 500 ms, well after the 250 ms decay has ended.
    EXPECT_NEAR (measureFrequency (out, rig.sampleRate, 24000, 48000), 200.0, 0.1);
}

TEST (Voice, FeedbackModesDifferOnlyWithFeedback)
{
    // A new rig for each call starts from the same seed and state, so whole renders can be
    // compared sample for sample.
    const auto renderWith = [] (int mode, float feedback)
    {
        VoiceRig rig;
        rig.settings[0] = plainSine (300.0f);
        rig.settings[0].fmDepth = 0.2f;
        rig.settings[0].feedback = feedback;
        rig.settings[0].feedbackMode = mode;
        rig.start();
        return rig.render (9600, 0);
    };

    EXPECT_EQ (renderWith (0, 0.0f), renderWith (1, 0.0f));
    EXPECT_NE (renderWith (0, 0.5f), renderWith (1, 0.5f));
    // Shows that feedback is heard in mode 0 too; otherwise the difference above could come from
    // mode 1 alone.
    EXPECT_NE (renderWith (0, 0.5f), renderWith (0, 0.0f));
}

TEST (Voice, ParameterChangesReachASoundingHitAtTheNextBlock)
{
    VoiceRig rig;
    rig.settings[0] = plainSine (500.0f);
    rig.start (60, 0.05f);
    const auto before = rig.render (9600, 0);
    // No new start follows: the next render hands this to the voice that is already sounding.
    rig.settings[0].carrierFreq = 1500.0f;
    const auto after = rig.render (9600, 0);
    EXPECT_NEAR (measureFrequency (before, rig.sampleRate), 500.0, 0.5);
    EXPECT_NEAR (measureFrequency (after, rig.sampleRate, 100), 1500.0, 1.0);
}

TEST (Voice, EnvelopeTimesAreFixedAtTheTrigger)
{
    // 1 ms attack and 10 ms release at 48 kHz: 49 + 481 + 1 samples, whatever the
    // release parameter does meanwhile.
    VoiceRig rig;
    rig.settings[0] = plainSine (1000.0f);
    rig.settings[0].releaseMs = 10.0f;
    rig.start();
    // Covers the 49 attack samples and the beginning of the release, so the change below arrives
    // in the middle of the release.
    rig.render (64, 0);
    rig.settings[0].releaseMs = 2000.0f;
    const auto rest = rig.render (4800, 0, 64);

    size_t lastNonZero = 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (rest[i] != 0.0f)
            lastNonZero = i;
    // Adding 64 turns the position in rest into one in the whole hit. The last sound is expected
    // at index 528, the last two of the 531 samples being silent. Had the new release time been
    // taken up, the sound would run on to the end of the render.
    EXPECT_EQ (64 + lastNonZero, 49u + 480u - 1u);
}

TEST (Voice, FullResonanceAndDriveStayBounded)
{
    VoiceRig rig;
    auto& s = rig.settings[0];
    s = plainSine (3000.0f);
    // Depth, feedback, resonance and drive are all pushed up together, at full velocity, because
    // instability may need several of them at once.
    s.fmDepth = 1.0f;
    s.feedback = 0.99f;
    s.modulatorFreq = 2999.0f;
    s.resonance = 1.0f;
    s.filterMode = 2;
    s.driveGain = 100.0f;
    rig.start();
    for (const auto y : rig.render (48000, 0))
    {
        // Checked first so that a NaN or infinity is reported as such and not as a level that is
        // too high.
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LE (std::abs (y), 1.0f);
    }
}

TEST (Voice, FilterModulationOpensTheCutoffFromTheChosenEnvelope)
{
    // A 3 kHz carrier through a 300 Hz low-pass is 40 dB down unless the
    // modulation lifts the cutoff: +100 % follows the pitch envelope (here 20 ms),
    // -100 % the amplitude envelope (the whole 2 s hit).
    const auto renderWith = [] (float depth)
    {
        VoiceRig rig;
        auto& s = rig.settings[0];
        s = plainSine (3000.0f);
        // Keeps the level independent of velocity, so the RMS limits below reflect the filter.
        s.velocityTracking = false;
        s.cutoff = 300.0f;
        s.filterModDepth = depth;
        s.pitchReleaseMs = 20.0f;
        rig.start();
        return rig.render (24000, 0);
    };

    const auto closed = renderWith (0.0f);
    const auto pitchSwept = renderWith (1.0f);
    const auto ampSwept = renderWith (-1.0f);

    // Samples 2400 to 4800 are 50 to 100 ms. By then the 20 ms pitch envelope is over and the
    // filter has closed again, while the amplitude envelope is still above 0.95 and holds it open.
    // The first 240 samples, 5 ms, catch the pitch envelope while it is still high.
    EXPECT_LT (rmsOf (closed, 2400, 4800), 0.02);
    EXPECT_GT (rmsOf (pitchSwept, 0, 240), 0.2);
    EXPECT_LT (rmsOf (pitchSwept, 2400, 4800), 0.02);
    EXPECT_GT (rmsOf (ampSwept, 2400, 4800), 0.2);
}
