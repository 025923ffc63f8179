/*
 * Plays a drum hit as two sine oscillators with frequency modulation and feedback, run through a
 * filter, shaped by an envelope and saturated by tanh. startNote draws the hit's random offsets
 * and starts its envelopes; startBlock then has to run before each block is rendered, since it
 * fills the `hit` record that the later steps read. Rendering works on several voices side by
 * side: load copies their oscillator and filter state into lanes, and for each short run
 * prepareRun works out the control values, renderSamples steps the lanes and finishRun mixes into
 * the output. store brings the state back to the voice when its hit or the block ends.
 */
#include "VelmorinSynthVoice.h"

#include "FastMath.h"
#include "VelmorinSynthesiser.h"
#include "VoiceLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
// Full filter modulation lifts the cutoff to this value, in Hz.
constexpr float maxCutoff = 18000.0f;
constexpr float minCutoff = 40.0f;
constexpr float maxSweepFrequency = 3000.0f; // the pitch sweep and FM deviation scale
// Ramp time of cutoff, resonance and drive: 2880 steps at 48000 Hz.
constexpr double smoothingSeconds = 0.06;

// Equal temperament around note 69 at 440 Hz. The cents argument is a fraction of a semitone, not
// hundredths: note 36 with 0 gives about 65.4 Hz, and 0.5 would raise that by half a semitone.
double noteToFrequency (float note, float cents) noexcept
{
    return 440.0 * std::pow (2.0, ((double) note + (double) cents - 69.0) / 12.0);
}

// A smoother's next values; mostly it has arrived and they are all its target.
void nextValues (juce::SmoothedValue<float>& smoother, float* values, int numSamples) noexcept
{
    // getNextValue also moves the ramp on, so a smoother has to be read once for each sample
    // rendered, no more and no less.
    if (smoother.isSmoothing())
        for (int i = 0; i < numSamples; ++i)
            values[i] = smoother.getNextValue();
    else
        std::fill (values, values + numSamples, smoother.getTargetValue());
}
}

VelmorinSynthVoice::VelmorinSynthVoice()
{
    std::fill (std::begin (velocityScale), std::end (velocityScale), 1.0f);
    random.setSeedRandomly();
}

// Pad notes map to the parts in order; other notes go by pitch class, so that note 38 gives part 2
// in the same way as note 50. The result is always 0 to 11, which callers rely on when they index
// the per-part arrays without a check.
int VelmorinSynthVoice::partForNote (int midiNoteNumber) noexcept
{
    if (midiNoteNumber >= firstPadNote && midiNoteNumber < firstPadNote + numParts)
        return midiNoteNumber - firstPadNote;
    return (midiNoteNumber >= 0 && midiNoteNumber < 128) ? midiNoteNumber % numParts : 0;
}

const PartEngineSettings VelmorinSynthVoice::defaultSettings[numParts] {};

// Clears what the feedback path and the filter carry from one sample to the next. startNote does
// not call this, so a retriggered voice starts with the filter state of the sound it replaces.
void VelmorinSynthVoice::resetState() noexcept
{
    feedbackSample = 0.0;
    filter.reset();
}

// Ends the sound at once, without the fade that choke gives. Replacing both envelopes drops the
// hit's place in them, and -1 means that no choke fade is running.
void VelmorinSynthVoice::cut() noexcept
{
    sinceChoke = -1;
    ampEnvelope = {};
    pitchEnvelope = {};
    resetState();
    clearCurrentNote();
}

// Only marks the start of the fade; fadeChokedRun applies it as the next runs are prepared. A
// second choke during a fade changes nothing, as restarting the count would make the level jump
// back up.
void VelmorinSynthVoice::choke() noexcept
{
    if (isSounding() && sinceChoke < 0)
        sinceChoke = 0;
}

void VelmorinSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    sampleRate = newRate;

    // The envelopes keep the last positive rate, because a rate of 0 would give them no length.
    if (newRate > 0.0)
        envelopeSampleRate = newRate;
    // At least 1, since fadeChokedRun divides by it.
    chokeLength = std::max (1, (int) std::lround (envelopeSampleRate * chokeSeconds));

    // The smoothers count whole steps. Resetting one also ends a ramp in progress by jumping to
    // its target.
    const auto steps = (int) std::floor (newRate * smoothingSeconds);
    cutoffSmoother.reset (steps);
    resonanceSmoother.reset (steps);
    driveSmoother.reset (steps);
}

void VelmorinSynthVoice::startNote (int midiNoteNumber, float noteVelocity, juce::SynthesiserSound*, int)
{
    // The part changes before the trigger decision: a failed trigger on a stolen
    // voice lets the old sound continue on the new part's channel.
    currentPart = partForNote (midiNoteNumber);
    // On a part whose B is its A, every morph plays the hit as the knob does.
    ownMorph = noteMorphSource != nullptr && morphedParts != nullptr && morphedParts[currentPart].hasOwnB() ? *noteMorphSource
                                                                                                            : -1.0f;
    // This has to come before updateOwnSettings, which sets the gain of a hit with a morph of its
    // own; all other hits stay at 1.
    outputGain = 1.0f;
    if (ownMorph >= 0.0f)
    {
        // One less than the current generation can never equal it, even when 0 wraps round to the
        // largest value, so updateOwnSettings is sure to work out the settings for this hit.
        ownGeneration = morphedParts[currentPart].soundGeneration() - 1;
        updateOwnSettings();
    }
    const auto& s = settingsOfHit();

    // A pad hit draws too, so that the hits after it vary as after a note.
    const auto triggered = TriggerVariation::drawTrigger (random, s);
    // A failed draw silences only notes below firstPadNote. The caller can tell from hitStarted
    // whether the voice was restarted, because a failed trigger returns before phases, envelopes
    // and offsets are touched.
    hitStarted = triggered || midiNoteNumber >= firstPadNote;
    if (! hitStarted)
        return;

    // A fade left over from the voice's previous sound would otherwise go on into the new hit.
    sinceChoke = -1;
    velocity = noteVelocity;
    // The oscillators read their sine before they advance, so the first sample of each hit is sin
    // (0), which is 0.
    carrierPhase = 0.0;
    modulatorPhase = 0.0;

    velocityScale[currentPart] = TriggerVariation::drawVelocityScale (random, s);
    // Kept for the whole hit: startBlock adds the same offsets to the current settings. A hit with
    // an offset of 200 Hz on a cutoff of 1000 Hz plays at 1200 Hz, and at 2200 Hz once the knob
    // moves to 2000 Hz.
    const auto& o = offsets[currentPart] = TriggerVariation::drawOffsets (random, s);

    // Set without a ramp, so that the attack does not glide in from the previous hit's values.
    cutoffSmoother.setCurrentAndTargetValue (s.cutoff + o.cutoff);
    resonanceSmoother.setCurrentAndTargetValue (s.resonance + o.resonance);
    driveSmoother.setCurrentAndTargetValue (s.driveGain);

    // Envelope times and curves are taken here only. startBlock does not refresh them, so a change
    // to them is first heard on the next hit.
    ampEnvelope.start (s.attackMs + o.attack, s.releaseMs + o.release,
                       (double) (s.attackCurve + o.attackCurve), (double) (s.releaseCurve + o.releaseCurve),
                       envelopeSampleRate);
    pitchEnvelope.start (s.pitchReleaseMs + o.pitchRelease, (double) (s.pitchCurve + o.pitchCurve),
                         s.pitchLoop, envelopeSampleRate);
}

void VelmorinSynthVoice::stopNote (float, bool allowTailOff)
{
    // A drum hit always plays to the end of its envelope. Only a steal (or a
    // sample-rate change) frees the voice, and even then the sound runs on until
    // the next trigger restarts it.
    if (! allowTailOff)
        clearCurrentNote();
}

// Returns false when there is nothing to render. Otherwise it combines the newest settings with
// the hit's stored offsets into `hit`, which then stays constant for the block.
bool VelmorinSynthVoice::startBlock() noexcept
{
    if (ampEnvelope.isFinished())
    {
        // A hit that ended on the very last sample of a block still holds its note, because
        // renderVoices frees a voice only when another sample follows in the same block.
        if (getCurrentlyPlayingNote() >= 0)
            clearCurrentNote();
        return false;
    }

    const auto part = currentPart;
    if (ownMorph >= 0.0f)
        updateOwnSettings();
    const auto& s = settingsOfHit();
    const auto& o = offsets[part];

    // Only the targets move, so a turned knob ramps from the present value instead of stepping.
    cutoffSmoother.setTargetValue (s.cutoff + o.cutoff);
    resonanceSmoother.setTargetValue (s.resonance + o.resonance);
    driveSmoother.setTargetValue (s.driveGain);

    hit = {};

    // In tuned mode the offsets are added to the note number, so the variation is in semitones;
    // otherwise it is in Hz.
    if (s.tunedMode)
    {
        hit.carrierFreq = (float) noteToFrequency (o.carrierNote + s.carrierNote, s.carrierCents);
        hit.modulatorFreq = (float) noteToFrequency (o.modulatorNote + s.modulatorNote, s.modulatorCents);
    }
    else
    {
        hit.carrierFreq = s.carrierFreq + o.carrierFreq;
        hit.modulatorFreq = s.modulatorFreq + o.modulatorFreq;
    }

    hit.feedbackAmount = s.feedback + o.feedback;
    hit.fmDepth = s.fmDepth + o.fmDepth;
    // The sweep sets the carrier's frequency, whose phase sums every rounding
    // error of it, so it is worked out in double precision.
    hit.pitchSweep = (double) (s.pitchDepth + o.pitchDepth) * ((double) maxSweepFrequency - (double) hit.carrierFreq);
    hit.filterModDepth = s.filterModDepth + o.filterModDepth;
    // Without velocity tracking the played velocity counts as 1, but the random scale drawn for
    // the hit still applies.
    hit.ampGain = (s.velocityTracking ? velocity : 1.0f) * velocityScale[part];
    // The pitch envelope has two uses, the carrier sweep and a positive filter modulation. When
    // neither is in play its values are left at 0 and only its position moves on.
    hit.pitchValueNeeded = hit.pitchSweep != 0.0 || hit.filterModDepth > 0.0f;
    hit.feedbackFromModulator = s.feedbackMode != 0;
    hit.filterMode = s.filterMode;
    return true;
}

// Recomputes the settings of a hit with its own morph only when the generation shows that sound A
// or B has changed, so calling it on every block costs little.
void VelmorinSynthVoice::updateOwnSettings() noexcept
{
    const auto& part = morphedParts[currentPart];
    if (part.soundGeneration() == ownGeneration)
        return;

    ownGeneration = part.soundGeneration();
    const auto values = part.valuesAt (ownMorph);
    ownSettings = makePartEngineSettings (values);
    // Decibels to an amplitude factor: -6 dB gives about 0.5.
    outputGain = std::pow (10.0f, values[(size_t) PartParam::level] / 20.0f);
}

// The work of a sample is split into passes over the run. Only the oscillators
// and the filter feed back on themselves; the envelopes, the filter's
// coefficients and the drive do not, so their passes run several samples at a
// time instead of waiting on each sample's long chain of operations.
VELMORIN_RENDER_CLONES
void VelmorinSynthVoice::prepareRun (int maxSamples) noexcept
{
    // These arrays have a fixed size, so maxSamples must not exceed maxRunLength.
    float ampBases[maxRunLength], ampExponents[maxRunLength];
    float cutoff[maxRunLength], resonance[maxRunLength];

    // The sample on which the release ends still sounds (with a level of 0).
    const auto numSamples = ampEnvelope.nextPoints (ampBases, ampExponents, maxSamples);

    // The compiler works out several levels at once, pow and all, and only
    // then picks; straight curves skip the pow.
    if (ampEnvelope.isStraight())
        for (int i = 0; i < numSamples; ++i)
            run.amp[i] = std::min (ampBases[i], 1.0f) * hit.ampGain;
    else
        for (int i = 0; i < numSamples; ++i)
            run.amp[i] = AmpEnvelope::levelAt (ampBases[i], ampExponents[i]) * hit.ampGain;

    // Done before the filter's modulation is worked out, so that with a negative Filter Mod Depth
    // the cutoff follows the faded level too.
    if (sinceChoke >= 0)
        fadeChokedRun (numSamples);

    pitchEnvelope.nextValues (run.pitch, numSamples, hit.pitchValueNeeded);

    // Filter Mod Depth only raises the cutoff; its sign picks the source.
    const auto* modSource = hit.filterModDepth > 0.0f ? run.pitch : run.amp;
    // Squaring drops the sign and makes small depths gentler. A depth of -0.5 gives 0.25, so at a
    // source value of 1 a cutoff of 1000 Hz rises by a quarter of the way to 18000 Hz, to 5250 Hz.
    const auto modAmount = hit.filterModDepth * hit.filterModDepth;

    nextValues (cutoffSmoother, cutoff, numSamples);
    nextValues (resonanceSmoother, resonance, numSamples);

    for (int i = 0; i < numSamples; ++i)
        cutoff[i] = std::clamp (cutoff[i] + modAmount * (maxCutoff - cutoff[i]) * modSource[i], minCutoff, maxCutoff);

    filter.coefficientsFor (cutoff, resonance, numSamples, sampleRate, run.coefficients);
    nextValues (driveSmoother, run.drive, numSamples);
    // Shorter than maxSamples when the release ends within the run; the later passes take the
    // hit's end from it.
    run.length = numSamples;
}

void VelmorinSynthVoice::fadeChokedRun (int numSamples) noexcept
{
    // A half cosine from 1 down to 0 on the fade's last sample, whose slope is
    // 0 at both ends.
    const auto step = juce::MathConstants<double>::pi / (double) chokeLength;
    // The part of the run that still lies within the fade. With a chokeLength of 240, 200 samples
    // already faded and a run of 64, 40 samples fade and the other 24 are set to 0.
    const auto fading = std::clamp (chokeLength - sinceChoke, 0, numSamples);
    // The 1 added to the index makes the last sample of the fade reach cos (pi), which is a factor
    // of exactly 0.
    for (int i = 0; i < fading; ++i)
        run.amp[i] *= (float) (0.5 + 0.5 * std::cos ((double) (sinceChoke + i + 1) * step));
    std::fill (run.amp + fading, run.amp + numSamples, 0.0f);

    // Stops at chokeLength, so every later run of a choked hit is filled with zeros.
    sinceChoke += fading;
}

// Adds to the output, since several voices may share a channel. The gain comes after tanh, so it
// changes how loud the hit is but not how hard it saturates. run.filtered must already hold this
// run's samples.
VELMORIN_RENDER_CLONES
void VelmorinSynthVoice::finishRun (float* out) const noexcept
{
    // A local copy, which no store to out can change: the loop stays vectorised.
    const auto gain = outputGain;
    if (gain == 1.0f)
        for (int i = 0; i < run.length; ++i)
            out[i] += FastMath::tanh (run.filtered[i] * run.amp[i] * run.drive[i]);
    else
        for (int i = 0; i < run.length; ++i)
            out[i] += FastMath::tanh (run.filtered[i] * run.amp[i] * run.drive[i]) * gain;
}

void VelmorinSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (startBlock())
        renderAlone (outputBuffer, startSample, numSamples);
}

//==============================================================================
template <int width, int blockWidth>
inline void VoiceLanes<width, blockWidth>::load (int lane, const VelmorinSynthVoice& voice) noexcept
{
    // Lanes are grouped in blocks: with a blockWidth of 4, lane 5 is place 1 of block 1.
    const auto& hit = voice.hit;
    auto& b = block[lane / blockWidth];
    const auto i = lane % blockWidth;

    // These five values change with every sample and are written back by store; those further down
    // are inputs for the block and are not.
    Lanes::setLane (b.carrierPhase, i, voice.carrierPhase);
    Lanes::setLane (b.modulatorPhase, i, voice.modulatorPhase);
    Lanes::setLane (b.feedbackSample, i, voice.feedbackSample);
    Lanes::setLane (b.state1, i, voice.filter.state1);
    Lanes::setLane (b.state2, i, voice.filter.state2);

    // The phase step for 1 Hz. At 48000 Hz a 220 Hz oscillator advances by about 0.0288 radians
    // per sample.
    Lanes::setLane (b.radiansPerHz, i, twoPi / voice.sampleRate);
    Lanes::setLane (b.carrierFrequency, i, (double) hit.carrierFreq);
    Lanes::setLane (b.modulatorFrequency, i, (double) hit.modulatorFreq);
    // Feedback swings the modulator in proportion to its own frequency: 0.5 at 220 Hz moves it by
    // up to 110 Hz either way. The FM depth below is scaled by a fixed 3000 Hz, whatever the
    // carrier.
    Lanes::setLane (b.feedbackDeviation, i, (double) (hit.feedbackAmount * hit.modulatorFreq));
    Lanes::setLane (b.fmDeviation, i, (double) (hit.fmDepth * maxSweepFrequency));
    Lanes::setLane (b.pitchSweep, i, hit.pitchSweep);
    Lanes::setLane (b.feedbackFromModulator, i, hit.feedbackFromModulator);
    b.filterMode.set (i, hit.filterMode);
}

// Turns the runs, which hold one voice's samples in a row, into samples that hold all lanes side
// by side. It moves blockWidth samples at a time, so a length of 10 with a blockWidth of 4 touches
// 12, and the arrays need room up to that multiple. Values past a run's end are carried along but
// do not reach the output.
template <int width, int blockWidth>
inline void VoiceLanes<width, blockWidth>::takeRuns (const Run* const* runs, int numBlocks, int length) noexcept
{
    for (int b = 0; b < numBlocks; ++b)
    {
        const auto* blockRuns = runs + b * blockWidth;

        for (int n = 0; n < length; n += blockWidth)
        {
            const auto take = [&] (auto arrayOf, auto fieldOf)
            {
                Float rows[(size_t) blockWidth];
                for (int i = 0; i < blockWidth; ++i)
                    std::memcpy (&rows[i], arrayOf (*blockRuns[i]) + n, sizeof (Float));

                // Before this, row i holds successive samples of lane i; after it, row k holds
                // sample n + k of every lane.
                Lanes::transpose (rows);

                for (int k = 0; k < blockWidth; ++k)
                    fieldOf (samples[n + k][b]) = rows[k];
            };

            take ([] (const Run& r) { return r.pitch; }, [] (Sample& x) -> Float& { return x.pitch; });
            take ([] (const Run& r) { return r.coefficients.g; }, [] (Sample& x) -> Float& { return x.coefficients.g; });
            take ([] (const Run& r) { return r.coefficients.h; }, [] (Sample& x) -> Float& { return x.coefficients.h; });
            take ([] (const Run& r) { return r.coefficients.state1Gain; },
                  [] (Sample& x) -> Float& { return x.coefficients.state1Gain; });
            take ([] (const Run& r) { return r.coefficients.saturatorGain; },
                  [] (Sample& x) -> Float& { return x.coefficients.saturatorGain; });
        }
    }
}

// The reverse of takeRuns: spreads the filtered samples back over the voices' own runs, where
// finishRun reads them.
template <int width, int blockWidth>
inline void VoiceLanes<width, blockWidth>::giveFiltered (Run* const* runs, int numBlocks, int length) const noexcept
{
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int n = 0; n < length; n += blockWidth)
        {
            Float columns[(size_t) blockWidth];
            for (int k = 0; k < blockWidth; ++k)
                columns[k] = samples[n + k][b].filtered;

            Lanes::transpose (columns);

            // Lanes without a sounding voice have a null run, and their results are dropped.
            for (int i = 0; i < blockWidth; ++i)
                if (auto* run = runs[b * blockWidth + i])
                    std::memcpy (run->filtered + n, &columns[i], sizeof (Float));
        }
    }
}

// The counterpart of load. For a hit that has ended it must run before its lane steps any further,
// as the lane goes on being computed with the others.
template <int width, int blockWidth>
inline void VoiceLanes<width, blockWidth>::store (int lane, VelmorinSynthVoice& voice) const noexcept
{
    const auto& b = block[lane / blockWidth];
    const auto i = lane % blockWidth;

    voice.carrierPhase = Lanes::lane (b.carrierPhase, i);
    voice.modulatorPhase = Lanes::lane (b.modulatorPhase, i);
    voice.feedbackSample = Lanes::lane (b.feedbackSample, i);
    voice.filter.state1 = Lanes::lane (b.state1, i);
    voice.filter.state2 = Lanes::lane (b.state2, i);
}

template <int width, int blockWidth>
inline typename VoiceLanes<width, blockWidth>::Double
    VoiceLanes<width, blockWidth>::stepOscillators (Block& b, const Sample& sample) noexcept
{
    const auto wrap = Lanes::splat<Double> (twoPi);

    // Uses the feedback from the previous sample; it is replaced only after this line, and that
    // delay of one sample is what lets an oscillator feed itself.
    const auto modulatorIncrement = b.radiansPerHz * (b.modulatorFrequency + b.feedbackDeviation * b.feedbackSample);
    const auto modulatorOut = FastMath::sin (b.modulatorPhase);

    // The sweep is a share of the distance to 3000 Hz. A carrier of 220 Hz with a depth of 0.5 has
    // a pitchSweep of 1390, so it starts at 1610 Hz and falls to 220 Hz as the pitch value goes
    // from 1 to 0.
    const auto carrierIncrement = b.radiansPerHz * (b.carrierFrequency + Lanes::toDouble (sample.pitch) * b.pitchSweep
                                                    + b.fmDeviation * modulatorOut);
    const auto carrierOut = FastMath::sin (b.carrierPhase);

    b.feedbackSample = Lanes::select (b.feedbackFromModulator, modulatorOut, carrierOut);

    b.modulatorPhase += modulatorIncrement;
    // Takes off at most one turn per sample, which is enough while the frequency stays below the
    // sample rate: a phase of 6.30 becomes about 0.017.
    b.modulatorPhase = Lanes::select (b.modulatorPhase > wrap, b.modulatorPhase - wrap, b.modulatorPhase);

    b.carrierPhase += carrierIncrement;
    b.carrierPhase = Lanes::select (b.carrierPhase > wrap, b.carrierPhase - wrap, b.carrierPhase);
    return carrierOut;
}

template <int width, int blockWidth>
template <int numBlocks>
inline void VoiceLanes<width, blockWidth>::renderSamples (int from, int to) noexcept
{
    // Copies, which the compiler keeps in registers: left in block[], the state
    // would go to memory and back on every sample, on the chain each waits on.
    Block local[(std::size_t) numBlocks];
    for (int i = 0; i < numBlocks; ++i)
        local[i] = block[i];

    if constexpr (blockWidth == 8 && numBlocks == 2)
    {
        // Two blocks' filters in one register of sixteen floats: half the
        // filter's operations, and registers enough for its state.
        using Wide = typename Lanes::Of<16>::Float;
        const auto join = [] (const auto& low, const auto& high)
        { return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); };
        const auto lowHalf = [] (const Wide& x) { return (Float) __builtin_shufflevector (x, x, 0, 1, 2, 3, 4, 5, 6, 7); };
        const auto highHalf = [] (const Wide& x) { return (Float) __builtin_shufflevector (x, x, 8, 9, 10, 11, 12, 13, 14, 15); };

        Wide state1 = join (local[0].state1, local[1].state1);
        Wide state2 = join (local[0].state2, local[1].state2);
        DrumFilter::ModeOf<Wide> mode;
        const auto& mode0 = local[0].filterMode;
        const auto& mode1 = local[1].filterMode;
        mode.lowPass = join (mode0.lowPass, mode1.lowPass);
        mode.highPass = join (mode0.highPass, mode1.highPass);
        mode.bandPass = join (mode0.bandPass, mode1.bandPass);
        mode.notch = join (mode0.notch, mode1.notch);
        // One flag serves all sixteen lanes, so it is set when either block has a notch.
        mode.anyNotch = mode0.anyNotch || mode1.anyNotch;

        // The oscillators still step block by block in double precision. Only their float outputs
        // are joined, block 0 in the lower eight places and block 1 in the upper, and the result
        // is split the same way.
        for (int n = from; n < to; ++n)
        {
            auto& sample0 = samples[n][0];
            auto& sample1 = samples[n][1];
            const auto carrier0 = Lanes::toFloat (stepOscillators (local[0], sample0));
            const auto carrier1 = Lanes::toFloat (stepOscillators (local[1], sample1));

            const auto& c0 = sample0.coefficients;
            const auto& c1 = sample1.coefficients;
            const DrumFilter::CoefficientsOf<Wide> coefficients { join (c0.g, c1.g), join (c0.h, c1.h),
                                                                  join (c0.state1Gain, c1.state1Gain),
                                                                  join (c0.saturatorGain, c1.saturatorGain) };
            const auto filtered = DrumFilter::step ((Wide) join (carrier0, carrier1), coefficients, mode, state1, state2);
            sample0.filtered = lowHalf (filtered);
            sample1.filtered = highHalf (filtered);
        }

        // During the loop the filter state lived only in the wide registers, so it has to return
        // to the local blocks before these are copied back.
        local[0].state1 = lowHalf (state1);
        local[1].state1 = highHalf (state1);
        local[0].state2 = lowHalf (state2);
        local[1].state2 = highHalf (state2);
    }
    else
    {
        for (int n = from; n < to; ++n)
        {
#pragma GCC unroll 8 // so that every block's copy has registers of its own
            for (int blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
            {
                auto& b = local[blockIndex];
                auto& sample = samples[n][blockIndex];
                const auto carrierOut = stepOscillators (b, sample);
                sample.filtered = DrumFilter::step (Lanes::toFloat (carrierOut), sample.coefficients, b.filterMode,
                                                    b.state1, b.state2);
            }
        }
    }

    // The next stretch of samples and store both read the state from block[].
    for (int i = 0; i < numBlocks; ++i)
        block[i] = local[i];
}

// Turns the number of blocks, known only at run time, into a template argument. With numBlocks 2,
// only the term for count 1 calls anything, and that is renderSamples<2>.
template <int width, int blockWidth>
template <int... counts>
inline void VoiceLanes<width, blockWidth>::renderSamples (int from, int to, int numBlocks,
                                                          std::integer_sequence<int, counts...>) noexcept
{
    // One copy for each number of blocks, so that each knows its own.
    ((numBlocks == counts + 1 ? renderSamples<counts + 1> (from, to) : void()), ...);
}

// Renders up to width voices together and mixes each into its own output channel. startBlock must
// have returned true for every voice passed in, since load and prepareRun read its `hit`.
template <int width, int blockWidth>
inline void VoiceLanes<width, blockWidth>::renderVoices (VelmorinSynthVoice* const* voices, int numVoices,
                                                         juce::AudioBuffer<float>& buffer, int startSample,
                                                         int numSamples) noexcept
{
    jassert (numVoices >= 1 && numVoices <= width);

    bool sounding[(size_t) width] {};
    float* out[(size_t) width];
    // Rounded up, so 5 voices in blocks of 4 need 2 blocks, the second of them with three idle
    // lanes.
    const auto numBlocks = (numVoices + blockWidth - 1) / blockWidth;

    for (int lane = 0; lane < numVoices; ++lane)
    {
        load (lane, *voices[lane]);
        sounding[lane] = true;
        out[lane] = buffer.getWritePointer (voices[lane]->outputChannel(), startSample);
    }

    for (int offset = 0; offset < numSamples; offset += runLength)
    {
        const auto maxSamples = std::min (runLength, numSamples - offset);
        const Run* inputs[(size_t) width];
        Run* outputs[(size_t) width];
        int longest = 0;

        // Covers every lane, not just those with voices, because takeRuns reads whole blocks.
        // Lanes that are idle or have ended read idleRun and have nowhere to write.
        for (int lane = 0; lane < width; ++lane)
        {
            inputs[lane] = &idleRun;
            outputs[lane] = nullptr;

            if (lane < numVoices && sounding[lane])
            {
                voices[lane]->prepareRun (maxSamples);
                inputs[lane] = outputs[lane] = &voices[lane]->run;
                longest = std::max (longest, voices[lane]->run.length);
            }
        }

        // No hit has samples left, so the rest of the block is left as it is.
        if (longest == 0)
            break;

        takeRuns (inputs, numBlocks, longest);

        // A hit that ends within the run stops there, and its lane's state is
        // kept from that sample.

        for (int from = 0; from < longest;)
        {
            // Renders up to the nearest end of a run. With lengths of 64, 20 and 64, the first
            // stretch is 0 to 20, after which the second lane can be stored, and the next is 20 to
            // 64.
            auto to = longest;
            for (int lane = 0; lane < numVoices; ++lane)
                if (sounding[lane] && voices[lane]->run.length > from)
                    to = std::min (to, voices[lane]->run.length);

            renderSamples (from, to, numBlocks, std::make_integer_sequence<int, blocks>());

            // Reaching the end of the run is not enough: a hit that is still sounding goes on in
            // the next run and keeps its state in the lanes.
            for (int lane = 0; lane < numVoices; ++lane)
                if (sounding[lane] && voices[lane]->run.length == to && voices[lane]->ampEnvelope.isFinished())
                    store (lane, *voices[lane]);

            from = to;
        }

        // Has to come before finishRun, which shapes and mixes the filtered samples.
        giveFiltered (outputs, numBlocks, longest);

        for (int lane = 0; lane < numVoices; ++lane)
        {
            if (! sounding[lane])
                continue;

            auto& voice = *voices[lane];
            voice.finishRun (out[lane] + offset);

            // In a block of 128, a hit whose last run fills samples 64 to 127 is not freed here,
            // as no sample follows; the next startBlock frees it.
            if (voice.ampEnvelope.isFinished())
            {
                // Freed at the first sample after the hit's end that this block holds.
                if (offset + voice.run.length < numSamples)
                    voice.clearCurrentNote();
                sounding[lane] = false;
            }
        }
    }

    // Hits still sounding carry their state into the next block. Those that ended were stored at
    // their last sample, and their lanes have moved on since, so storing them again would
    // overwrite the right state.
    for (int lane = 0; lane < numVoices; ++lane)
        if (sounding[lane])
            store (lane, *voices[lane]);
}

// The entry points only forward to renderVoices, whose loops are inline templates that can be
// compiled into each of them separately.
template <>
VELMORIN_RENDER_CLONES
void VoiceLanes<1>::render (VelmorinSynthVoice* const* voices, int numVoices,
                            juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    renderVoices (voices, numVoices, buffer, startSample, numSamples);
}

template <>
VELMORIN_RENDER_CLONES
void VoiceLanes<VelmorinSynthesiser::laneWidth>::render (VelmorinSynthVoice* const* voices, int numVoices,
                                                         juce::AudioBuffer<float>& buffer, int startSample,
                                                         int numSamples) noexcept
{
    renderVoices (voices, numVoices, buffer, startSample, numSamples);
}

#if VELMORIN_HAS_AVX512_COPY
// With blocks of eight lanes, renderSamples joins the filters of two blocks into one step of
// sixteen floats.
template <>
VELMORIN_RENDER_AVX512
void VoiceLanes<VelmorinSynthesiser::laneWidth, 8>::render (VelmorinSynthVoice* const* voices, int numVoices,
                                                            juce::AudioBuffer<float>& buffer, int startSample,
                                                            int numSamples) noexcept
{
    renderVoices (voices, numVoices, buffer, startSample, numSamples);
}
#endif

// Uses the same lane code with a single lane. startBlock must have returned true first, as it does
// in renderNextBlock.
void VelmorinSynthVoice::renderAlone (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept
{
    VoiceLanes<1> lanes;
    auto* self = this;
    lanes.render (&self, 1, outputBuffer, startSample, numSamples);
}
