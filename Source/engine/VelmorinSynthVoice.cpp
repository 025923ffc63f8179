#include "VelmorinSynthVoice.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float maxCutoff = 18000.0f;
constexpr float minCutoff = 40.0f;
constexpr float maxSweepFrequency = 3000.0f; // the pitch sweep and FM deviation scale
constexpr double smoothingSeconds = 0.06;

double noteToFrequency (float note, float cents) noexcept
{
    return 440.0 * std::pow (2.0, ((double) note + (double) cents - 69.0) / 12.0);
}

// A smoother's next values; mostly it has arrived and they are all its target.
void nextValues (juce::SmoothedValue<float>& smoother, float* values, int numSamples) noexcept
{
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

int VelmorinSynthVoice::partForNote (int midiNoteNumber) noexcept
{
    return (midiNoteNumber >= 0 && midiNoteNumber < 128) ? midiNoteNumber % numParts : 0;
}

const PartEngineSettings VelmorinSynthVoice::defaultSettings[numParts] {};

void VelmorinSynthVoice::resetState() noexcept
{
    feedbackSample = 0.0;
    filter.reset();
}

void VelmorinSynthVoice::cut() noexcept
{
    ampEnvelope = {};
    pitchEnvelope = {};
    resetState();
    clearCurrentNote();
}

void VelmorinSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    sampleRate = newRate;

    if (newRate > 0.0)
        envelopeSampleRate = newRate;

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
    const auto& s = engineSettings[currentPart];

    if (! TriggerVariation::drawTrigger (random, s))
        return;

    velocity = noteVelocity;
    carrierPhase = 0.0;
    modulatorPhase = 0.0;

    velocityScale[currentPart] = TriggerVariation::drawVelocityScale (random, s);
    const auto& o = offsets[currentPart] = TriggerVariation::drawOffsets (random, s);

    cutoffSmoother.setCurrentAndTargetValue (s.cutoff + o.cutoff);
    resonanceSmoother.setCurrentAndTargetValue (s.resonance + o.resonance);
    driveSmoother.setCurrentAndTargetValue (s.driveGain);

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

// On Linux x86-64 the per-sample work is built twice, for processors with AVX2
// (x86-64-v3) and for any other, and the loader picks one. Both compute the
// same values: this file is built without fused multiply-adds. ThreadSanitizer
// builds keep one copy, as its runtime is not running yet when the loader picks.
#if defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define VELMORIN_THREAD_SANITIZER 1
 #endif
#endif
#if defined (__SANITIZE_THREAD__)
 #define VELMORIN_THREAD_SANITIZER 1
#endif

#if defined (__x86_64__) && defined (__linux__) && (defined (__GNUC__) || defined (__clang__)) \
    && ! defined (VELMORIN_THREAD_SANITIZER)
 #define VELMORIN_RENDER_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define VELMORIN_RENDER_CLONES
#endif

// The work of a sample is split into passes over the run. Only the oscillators
// and the filter feed back on themselves; the envelopes, the filter's
// coefficients and the drive do not, so their passes run several samples at a
// time instead of waiting on each sample's long chain of operations.
VELMORIN_RENDER_CLONES
int VelmorinSynthVoice::renderRun (float* out, int maxSamples, const HitConstants& hit) noexcept
{
    AmpEnvelope::CurvePoint ampPoints[maxRunLength];
    float amp[maxRunLength], pitch[maxRunLength], cutoff[maxRunLength], resonance[maxRunLength],
          drive[maxRunLength], filtered[maxRunLength];
    DrumFilter::CoefficientRun<maxRunLength> coefficients;

    // The sample on which the release ends still sounds (with a level of 0).
    int numSamples = 0;
    while (numSamples < maxSamples && ! ampEnvelope.isFinished())
        ampPoints[numSamples++] = ampEnvelope.nextPoint();

    for (int i = 0; i < numSamples; ++i)
        amp[i] = AmpEnvelope::levelAt (ampPoints[i]) * hit.ampGain;

    for (int i = 0; i < numSamples; ++i)
        pitch[i] = pitchEnvelope.nextValue (hit.pitchValueNeeded);

    // Filter Mod Depth only raises the cutoff; its sign picks the source.
    const auto* modSource = hit.filterModDepth > 0.0f ? pitch : amp;
    const auto modAmount = hit.filterModDepth * hit.filterModDepth;

    nextValues (cutoffSmoother, cutoff, numSamples);
    nextValues (resonanceSmoother, resonance, numSamples);

    for (int i = 0; i < numSamples; ++i)
        cutoff[i] = std::clamp (cutoff[i] + modAmount * (maxCutoff - cutoff[i]) * modSource[i], minCutoff, maxCutoff);

    filter.coefficientsFor (cutoff, resonance, numSamples, sampleRate, coefficients);

    const auto radiansPerHz = twoPi / sampleRate;
    const auto feedbackDeviation = (double) (hit.feedbackAmount * hit.modulatorFreq);
    const auto fmDeviation = (double) (hit.fmDepth * maxSweepFrequency);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto modulatorIncrement = radiansPerHz * ((double) hit.modulatorFreq + feedbackDeviation * feedbackSample);
        const auto modulatorOut = FastMath::sin (modulatorPhase);

        const auto carrierIncrement = radiansPerHz * ((double) hit.carrierFreq + (double) pitch[i] * hit.pitchSweep
                                                      + fmDeviation * modulatorOut);
        const auto carrierOut = FastMath::sin (carrierPhase);

        feedbackSample = hit.feedbackFromModulator ? modulatorOut : carrierOut;
        filtered[i] = filter.process ((float) carrierOut, coefficients[i], hit.filterMode);

        modulatorPhase += modulatorIncrement;
        if (modulatorPhase > twoPi)
            modulatorPhase -= twoPi;

        carrierPhase += carrierIncrement;
        if (carrierPhase > twoPi)
            carrierPhase -= twoPi;
    }

    nextValues (driveSmoother, drive, numSamples);

    for (int i = 0; i < numSamples; ++i)
        out[i] += FastMath::tanh (filtered[i] * amp[i] * drive[i]);

    return numSamples;
}

void VelmorinSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (ampEnvelope.isFinished())
    {
        if (getCurrentlyPlayingNote() >= 0)
            clearCurrentNote();
        return;
    }

    const auto part = currentPart;
    const auto& s = engineSettings[part];
    const auto& o = offsets[part];

    cutoffSmoother.setTargetValue (s.cutoff + o.cutoff);
    resonanceSmoother.setTargetValue (s.resonance + o.resonance);
    driveSmoother.setTargetValue (s.driveGain);

    HitConstants hit;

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
    hit.ampGain = (s.velocityTracking ? velocity : 1.0f) * velocityScale[part];
    hit.pitchValueNeeded = hit.pitchSweep != 0.0 || hit.filterModDepth > 0.0f;
    hit.feedbackFromModulator = s.feedbackMode != 0;
    hit.filterMode = s.filterMode;

    auto* out = outputBuffer.getWritePointer (part, startSample);

    while (numSamples > 0)
    {
        const auto rendered = renderRun (out, std::min (numSamples, maxRunLength), hit);
        out += rendered;
        numSamples -= rendered;

        if (ampEnvelope.isFinished())
        {
            // Freed at the first sample after the hit's end that this block holds.
            if (numSamples > 0)
                clearCurrentNote();
            return;
        }
    }
}
