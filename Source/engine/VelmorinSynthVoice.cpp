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

    float carrierFreq, modulatorFreq;

    if (s.tunedMode)
    {
        carrierFreq = (float) noteToFrequency (o.carrierNote + s.carrierNote, s.carrierCents);
        modulatorFreq = (float) noteToFrequency (o.modulatorNote + s.modulatorNote, s.modulatorCents);
    }
    else
    {
        carrierFreq = s.carrierFreq + o.carrierFreq;
        modulatorFreq = s.modulatorFreq + o.modulatorFreq;
    }

    const auto feedbackAmount = s.feedback + o.feedback;
    const auto fmDepth = s.fmDepth + o.fmDepth;
    // The sweep sets the carrier's frequency, whose phase sums every rounding
    // error of it, so it is worked out in double precision.
    const auto pitchSweep = (double) (s.pitchDepth + o.pitchDepth) * ((double) maxSweepFrequency - (double) carrierFreq);
    const auto filterModDepth = s.filterModDepth + o.filterModDepth;
    const auto ampGain = (s.velocityTracking ? velocity : 1.0f) * velocityScale[part];
    const auto pitchValueNeeded = pitchSweep != 0.0 || filterModDepth > 0.0f;
    const auto radiansPerHz = twoPi / sampleRate;

    auto* out = outputBuffer.getWritePointer (part);

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        if (ampEnvelope.isFinished())
        {
            clearCurrentNote();
            break;
        }

        const auto pitchValue = pitchEnvelope.nextValue (pitchValueNeeded);

        const auto modulatorIncrement = radiansPerHz * ((double) modulatorFreq
                                                        + (double) (feedbackAmount * modulatorFreq) * feedbackSample);
        const auto modulatorOut = FastMath::sin (modulatorPhase);

        const auto carrierIncrement = radiansPerHz * ((double) carrierFreq + (double) pitchValue * pitchSweep
                                                      + (double) (fmDepth * maxSweepFrequency) * modulatorOut);
        const auto carrierOut = FastMath::sin (carrierPhase);

        feedbackSample = s.feedbackMode != 0 ? modulatorOut : carrierOut;

        const auto amp = ampEnvelope.nextValue() * ampGain;

        // Filter Mod Depth only raises the cutoff; its sign picks the source.
        const auto cutoff = cutoffSmoother.getNextValue();
        const auto modSource = filterModDepth > 0.0f ? pitchValue : amp;
        const auto modulatedCutoff = std::clamp (cutoff + filterModDepth * filterModDepth * (maxCutoff - cutoff) * modSource,
                                                 minCutoff, maxCutoff);
        const auto filtered = filter.process ((float) carrierOut, modulatedCutoff,
                                              resonanceSmoother.getNextValue(), s.filterMode, sampleRate);

        const auto y = FastMath::tanh (filtered * amp * driveSmoother.getNextValue());

        modulatorPhase += modulatorIncrement;
        if (modulatorPhase > twoPi)
            modulatorPhase -= twoPi;

        carrierPhase += carrierIncrement;
        if (carrierPhase > twoPi)
            carrierPhase -= twoPi;

        out[i] += y;
    }
}
