// MORPH: the arithmetic that carries a part from its sound A to its sound B,
// and what the processor plays of it: the knob, steps at a morph of their own,
// and automation.

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace testing_helpers;

// A normalisable range's own equations: p = ((v - start) / (end - start))^skew.
double toProportion (double v, double start, double end, double skew) { return std::pow ((v - start) / (end - start), skew); }
double fromProportion (double p, double start, double end, double skew) { return start + (end - start) * std::pow (p, 1.0 / skew); }

PartValues defaults()
{
    PartValues values {};
    for (int i = 0; i < numPartParameters; ++i)
    {
        const auto range = partParameterRange ((PartParam) i);
        values[(size_t) i] = juce::jlimit (range.start, range.end, 0.0f);
    }
    values[(size_t) PartParam::carrierFreq] = values[(size_t) PartParam::modulatorFreq] = 220.0f;
    values[(size_t) PartParam::ampEnvAttack] = values[(size_t) PartParam::ampEnvRelease] = 10.0f;
    values[(size_t) PartParam::level] = -6.0f;
    return values;
}

TEST (SoundMorph, PutsEveryKindOfValueAtItsPlaceInItsNormalisedRange)
{
    struct Case
    {
        const char* kind;
        PartParam param;
        float a, b;
        double start, end, skew; // the knob's range
        bool stepped;
    };
    const Case cases[] = {
        { "frequency", PartParam::carrierFreq, 55.0f, 880.0f, 20.0, 3000.0, 0.3, false },
        { "note", PartParam::carrierNote, 36.0f, 49.0f, 0.0, 127.0, 1.0, false },
        { "time", PartParam::ampEnvRelease, 50.0f, 1800.0f, 1.0, 2000.0, 0.3, false },
        { "curve", PartParam::ampEnvAttackCurve, 1.0f, 30.0f, 1.0, 30.0, 0.5, false },
        { "percent", PartParam::fmDepth, 10.0f, 90.0f, 0.0, 100.0, 0.5, false },
        { "signed percent", PartParam::filterModDepth, -40.0f, 60.0f, -100.0, 100.0, 1.0, false },
        { "level", PartParam::level, -30.0f, 6.0f, -70.0, 12.0, 1.5, false },
        { "random range", PartParam::cutoffProb, -0.5f, 0.7f, -1.0, 1.0, 1.0, false },
        { "switch", PartParam::tunedMode, 0.0f, 1.0f, 0.0, 1.0, 1.0, true },
        { "choice", PartParam::filterMode, 0.0f, 3.0f, 0.0, 3.0, 1.0, true },
        { "mode", PartParam::oscillatorFeedbackMode, 1.0f, 0.0f, 0.0, 1.0, 1.0, true },
    };

    for (const auto& c : cases)
    {
        auto a = defaults(), b = defaults();
        a[(size_t) c.param] = c.a;
        b[(size_t) c.param] = c.b;

        for (const auto amount : { 0.0f, 0.25f, 0.499f, 0.5f, 0.75f, 1.0f })
        {
            const auto value = SoundMorph::between (a, b, amount)[(size_t) c.param];
            double expected;
            if (c.stepped)
                expected = amount < 0.5f ? c.a : c.b;
            else
                expected = fromProportion ((1.0 - amount) * toProportion (c.a, c.start, c.end, c.skew)
                                               + amount * toProportion (c.b, c.start, c.end, c.skew),
                                           c.start, c.end, c.skew);
            EXPECT_NEAR (value, expected, 1.0e-4 * (c.end - c.start)) << c.kind << " at " << amount;
        }
        EXPECT_EQ (SoundMorph::between (a, b, 0.0f)[(size_t) c.param], c.a) << c.kind << ": exactly A";
        EXPECT_EQ (SoundMorph::between (a, b, 1.0f)[(size_t) c.param], c.b) << c.kind << ": exactly B";
    }

    // 50 % of a frequency is its knob's midpoint, far below the arithmetic mean.
    auto a = defaults(), b = defaults();
    a[(size_t) PartParam::carrierFreq] = 55.0f;
    b[(size_t) PartParam::carrierFreq] = 880.0f;
    EXPECT_NEAR (SoundMorph::between (a, b, 0.5f)[(size_t) PartParam::carrierFreq], 271.3, 0.1) << "not 467.5";
}

TEST (SoundMorph, LeavesWhatASoundDoesNotHoldAtA)
{
    auto a = defaults(), b = defaults();
    for (const auto param : { PartParam::pan, PartParam::triggerProbability, PartParam::velocityRandomAmount, PartParam::solo,
                              PartParam::mute })
    {
        a[(size_t) param] = 1.0f;
        b[(size_t) param] = 0.0f;
    }
    for (const auto amount : { 0.3f, 0.5f, 1.0f })
        EXPECT_EQ (SoundMorph::between (a, b, amount), a) << amount;
}

TEST (MorphedPart, WorksTheKnobOutOnlyWhenSomethingMovedAndIgnoresItWhileBIsA)
{
    auto a = defaults(), b = defaults();
    b[(size_t) PartParam::cutoff] = 400.0f;
    b[(size_t) PartParam::filterMode] = 2.0f;

    MorphedPart part;
    part.update (a, b, 0.3f);
    const auto generation = part.soundGeneration();
    EXPECT_EQ (part.values(), SoundMorph::between (a, b, 0.3f));
    EXPECT_EQ (part.valuesAt (0.8f), SoundMorph::between (a, b, 0.8f));

    part.update (a, b, 0.7f);
    EXPECT_EQ (part.soundGeneration(), generation) << "the knob alone changes no sound";
    EXPECT_EQ (part.settings().filterMode, 2);
    EXPECT_FLOAT_EQ (part.settings().cutoff, SoundMorph::between (a, b, 0.7f)[(size_t) PartParam::cutoff]);

    a[(size_t) PartParam::pan] = 50.0f; // not part of the sound, still part of A
    part.update (a, b, 0.7f);
    EXPECT_NE (part.soundGeneration(), generation);

    part.update (a, a, 0.7f);
    EXPECT_EQ (part.values(), a) << "B = A plays A exactly";
    EXPECT_EQ (part.valuesAt (1.0f), a);
}

//==============================================================================
constexpr double rate = 48000.0;

// A processor with the start-up kit, seeded, its smoothers at their targets,
// playing pattern A from its own clock, one stereo output per part.
struct MorphRig
{
    explicit MorphRig (std::function<void (VelmorinAudioProcessor&)> setUp = {}, int block = 512) : blockSize (block)
    {
        processor.seedRandomGenerators (11);
        processor.multiOutState = true;
        if (setUp)
            setUp (processor);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        processor.prepareToPlay (rate, blockSize);
    }

    // Renders with the sequencer on; `everyBlock` runs before each block.
    juce::AudioBuffer<float> render (int numSamples, std::function<void (int block)> everyBlock = {}, bool sequencer = true)
    {
        setPlainValue (processor, ParameterIds::sequencerOn, sequencer ? 1.0f : 0.0f);
        processor.setFreeRunning (sequencer);
        juce::AudioBuffer<float> all (processor.getTotalNumOutputChannels(), numSamples);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        for (int start = 0, block = 0; start < numSamples; start += blockSize, ++block)
        {
            if (everyBlock)
                everyBlock (block);
            const auto n = std::min (blockSize, numSamples - start);
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            juce::MidiBuffer midi = notes (block);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < all.getNumChannels(); ++c)
                all.copyFrom (c, start, buffer, c, 0, n);
        }
        return all;
    }

    std::function<juce::MidiBuffer (int block)> notes = [] (int) { return juce::MidiBuffer(); };
    VelmorinAudioProcessor processor;
    const int blockSize;
};

const juce::XmlElement& factoryKit (VelmorinAudioProcessor& processor, const char* name)
{
    const auto index = processor.factoryKits.names.indexOf (name);
    jassert (index >= 0);
    return *processor.factoryKits.getPreset (index);
}

void expectIdentical (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y, const std::string& what,
                      std::initializer_list<int> channels = {})
{
    ASSERT_EQ (x.getNumSamples(), y.getNumSamples());
    std::vector<int> list (channels);
    if (list.empty())
        for (int c = 0; c < x.getNumChannels(); ++c)
            list.push_back (c);
    for (const auto c : list)
        for (int i = 0; i < x.getNumSamples(); ++i)
            if (x.getSample (c, i) != y.getSample (c, i))
                FAIL() << what << ": channel " << c << " differs first at sample " << i << " (" << x.getSample (c, i)
                       << " against " << y.getSample (c, i) << ")";
}

float peakOf (const juce::AudioBuffer<float>& x)
{
    return x.getMagnitude (0, x.getNumSamples());
}

constexpr int twoBars = 192000; // at the start-up kit's tempo of 120 BPM

TEST (Morph, AtZeroOrWithBEqualToAThePartsPlayTheirSoundsA)
{
    // The start-up kit's own B.
    MorphRig plain;
    const auto reference = plain.render (twoBars);
    ASSERT_GT (peakOf (reference), 0.01f);

    // B from another kit, knob at 0.
    MorphRig withB ([] (VelmorinAudioProcessor& p) { p.soundsBActions.loadKitAsB (factoryKit (p, "Technoid_Kit")); });
    expectIdentical (withB.render (twoBars), reference, "knob at 0");

    // B = A, knob anywhere.
    MorphRig sameB ([] (VelmorinAudioProcessor& p)
                    {
                        p.soundsBActions.copySoundsToB();
                        setPlainValue (p, ParameterIds::morph, 63.0f);
                    });
    expectIdentical (sameB.render (twoBars), reference, "B = A at 63 %");

    // B = A, and every step of the pattern at a morph of its own.
    MorphRig ownSteps ([] (VelmorinAudioProcessor& p)
                       {
                           p.soundsBActions.copySoundsToB();
                           for (int part = 0; part < numParts; ++part)
                               for (int step = 0; step < PatternBank::maxSteps; ++step)
                               {
                                   auto s = p.patterns.getStep (0, part, step);
                                   s.values.morph = (std::int8_t) (step * 3);
                                   p.patterns.setStep (0, part, step, s);
                               }
                       });
    expectIdentical (ownSteps.render (twoBars), reference, "B = A with morph steps");
}

TEST (Morph, AtAHundredThePartsPlayBAsIfLoadedAsA)
{
    MorphRig morphed ([] (VelmorinAudioProcessor& p)
                      {
                          p.soundsBActions.loadKitAsB (factoryKit (p, "Technoid_Kit"));
                          setPlainValue (p, ParameterIds::morph, 100.0f);
                      });
    MorphRig swapped ([] (VelmorinAudioProcessor& p)
                      {
                          p.soundsBActions.loadKitAsB (factoryKit (p, "Technoid_Kit"));
                          p.soundsBActions.swap();
                      });
    MorphRig plain;
    const auto out = morphed.render (twoBars);
    expectIdentical (out, swapped.render (twoBars), "Morph 100 against B swapped into A");
    EXPECT_GT (out.getRMSLevel (0, 0, twoBars) + out.getRMSLevel (2, 0, twoBars), 0.0f);

    const auto a = plain.render (twoBars);
    auto differs = false;
    for (int i = 0; i < twoBars && ! differs; ++i)
        differs = a.getSample (0, i) != out.getSample (0, i);
    EXPECT_TRUE (differs) << "B is another sound";
}

// Part 0 plays two steps at a morph of their own, part 1 two that follow the knob.
void putMorphStep (VelmorinAudioProcessor& p, int morph)
{
    p.patterns.clear();
    for (const auto step : { 0, 8 })
    {
        Step s;
        s.trigger = true;
        p.patterns.setStep (0, 1, step, s);
    }
    Step own;
    own.trigger = true;
    own.values.morph = (std::int8_t) morph;
    p.patterns.setStep (0, 0, 4, own);
    p.patterns.setStep (0, 0, 12, own);
    p.soundsBActions.loadKitAsB (factoryKit (p, "Technoid_Kit"));

    // Which voice plays a hit depends on how long the hits before it ring, and
    // each voice draws from its own generator: without variation or chance,
    // the same hits sound the same on any voice.
    auto b = p.soundsB.get();
    for (const auto part : { 0, 1 })
    {
        for (int i = 0; i < numPartParameters; ++i)
            if (partParameterSuffix ((PartParam) i).endsWith ("_Prob"))
            {
                setPartValue (p, (PartParam) i, part, 0.0f);
                b[(size_t) part].values[(size_t) i] = 0.0f;
            }
        setPartValue (p, PartParam::triggerProbability, part, 100.0f);
        setPartValue (p, PartParam::velocityRandomAmount, part, 0.0f);
    }
    // A hit keeps its voice as long as it rings, and a voice's filter starts
    // where its last hit left it: part 0's B rings as long as its A, so that
    // part 1 gets the same voices.
    for (const auto param : { PartParam::ampEnvAttack, PartParam::ampEnvRelease, PartParam::ampEnvAttackCurve,
                              PartParam::ampEnvReleaseCurve })
        b[0].values[(size_t) param] = plainValue (p, partParameterIdString (param, 0));
    p.soundsB.set (b);
}

// Part 0's B written into its parameters.
void putPartZerosBIntoA (VelmorinAudioProcessor& p)
{
    for (int i = 0; i < numPartParameters; ++i)
        if (SoundMorph::isMorphed ((PartParam) i))
            setPartValue (p, (PartParam) i, 0, p.soundsB.get()[0].values[(size_t) i]);
}

TEST (Morph, AStepAtItsOwnMorphPlaysThatMorphAndLeavesTheOtherHitsAlone)
{
    constexpr int samples = 96000; // one bar
    MorphRig own ([] (VelmorinAudioProcessor& p) { putMorphStep (p, 100); });
    MorphRig none ([] (VelmorinAudioProcessor& p) { putMorphStep (p, StepValues::noMorph); });
    const auto out = own.render (samples, [&] (int block) { setPlainValue (own.processor, ParameterIds::morph, (float) (block % 3) * 10.0f); });
    const auto reference = none.render (samples, [&] (int block) { setPlainValue (none.processor, ParameterIds::morph, (float) (block % 3) * 10.0f); });

    // Part 1 follows the knob as before.
    expectIdentical (out, reference, "part 1", { 2, 3 });

    // Part 0 plays its B whatever the knob does, as its A would with B's values.
    MorphRig swapped ([] (VelmorinAudioProcessor& p)
                      {
                          putMorphStep (p, StepValues::noMorph);
                          putPartZerosBIntoA (p);
                      });
    const auto b = swapped.render (samples, [&] (int block) { setPlainValue (swapped.processor, ParameterIds::morph, (float) (block % 3) * 10.0f); });
    const auto peak = b.getMagnitude (0, 24000, 24000);
    ASSERT_GT (peak, 0.01f);
    float largest = 0.0f;
    for (int i = 0; i < samples; ++i)
        largest = std::max (largest, std::abs (out.getSample (0, i) - b.getSample (0, i)));
    EXPECT_LT (largest, 1.0e-5f * peak) << "the step's hits at B's level";
}

TEST (Morph, MovingTheKnobMidNoteMovesTheHitAsAParameterChangeWould)
{
    // One long hit of part 0; at block 20 the knob jumps to B, or B's values
    // are written into the parameters.
    const auto setUp = [] (VelmorinAudioProcessor& p)
    {
        p.soundsBActions.loadKitAsB (factoryKit (p, "Technoid_Kit"));
        setPartValue (p, PartParam::ampEnvRelease, 0, 2000.0f);
        auto b = p.soundsB.get();
        b[0].values[(size_t) PartParam::ampEnvRelease] = 2000.0f;
        b[0].values[(size_t) PartParam::cutoff] = 300.0f;
        p.soundsB.set (b);
    };
    MorphRig knob (setUp), parameters (setUp);
    const auto firstBlockHit = [] (int block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        return midi;
    };
    knob.notes = parameters.notes = firstBlockHit;
    const auto moved = knob.render (48000, [&] (int block) { if (block == 20) setPlainValue (knob.processor, ParameterIds::morph, 100.0f); }, false);
    const auto set = parameters.render (48000, [&] (int block) { if (block == 20) parameters.processor.soundsBActions.swap(); }, false);
    expectIdentical (moved, set, "knob against parameters");
}
} // namespace

namespace
{
// The largest step from one sample to the next, over both channels of the mix.
float largestJump (const juce::AudioBuffer<float>& x)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 1; i < x.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (x.getSample (c, i) - x.getSample (c, i - 1)));
    return largest;
}

TEST (Morph, ASweepWhileEveryPartSoundsDoesNotClick)
{
    // Every part struck once and ringing for two seconds, so that a jump of
    // the sweep is not hidden behind a new hit's attack; the first 2000
    // samples (the attacks) are left out.
    constexpr int length = 96000, attacks = 2000;
    for (const auto* kitB : { "Technoid_Kit", "Glitch_Kit", "Melodic_Kit" })
    {
        const auto setUp = [kitB] (VelmorinAudioProcessor& p)
        {
            p.multiOutState = false;
            setPlainValue (p, ParameterIds::polyphony, 2.0f);
            p.soundsBActions.loadKitAsB (factoryKit (p, kitB));
            auto b = p.soundsB.get();
            for (int part = 0; part < numParts; ++part)
            {
                setPartValue (p, PartParam::ampEnvRelease, part, 2000.0f);
                setPartValue (p, PartParam::triggerProbability, part, 100.0f);
                b[(size_t) part].values[(size_t) PartParam::ampEnvRelease] = 2000.0f;
            }
            p.soundsB.set (b);
        };
        const auto everyPart = [] (int block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                for (int part = 0; part < numParts; ++part)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + part, 1.0f), 0);
            return midi;
        };
        const auto jumpAfterTheAttacks = [] (const juce::AudioBuffer<float>& x)
        {
            juce::AudioBuffer<float> tail (x.getNumChannels(), x.getNumSamples() - attacks);
            for (int c = 0; c < x.getNumChannels(); ++c)
                tail.copyFrom (c, 0, x, c, attacks, tail.getNumSamples());
            return largestJump (tail);
        };

        float held = 0.0f;
        for (const auto morph : { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f })
        {
            MorphRig rig (setUp);
            rig.notes = everyPart;
            setPlainValue (rig.processor, ParameterIds::morph, morph);
            held = std::max (held, jumpAfterTheAttacks (rig.render (length, {}, false)));
        }

        MorphRig sweep (setUp, 128);
        sweep.notes = everyPart;
        const auto swept = sweep.render (length, [&] (int block)
                                         { setPlainValue (sweep.processor, ParameterIds::morph, 100.0f * (float) (block * 128) / (float) length); },
                                         false);
        EXPECT_LE (jumpAfterTheAttacks (swept), held) << "B from " << kitB;
    }
}
} // namespace
