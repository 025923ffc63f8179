#pragma once

#include "ParameterLayout.h"

#include <array>

// The 44 parameters that make up one part's sound, in the order the clipboard,
// copy, paste and clone use. Solo and Mute are not part of a sound.
namespace SoundParameters
{
    constexpr int count = 44;

    inline constexpr std::array<PartParam, count> order {
        PartParam::carrierFreq, PartParam::carrierFreqProb, PartParam::modulatorFreq, PartParam::modulatorFreqProb,
        PartParam::fmDepth, PartParam::fmDepthProb, PartParam::oscillatorFeedback, PartParam::oscillatorFeedbackMode,
        PartParam::oscillatorFeedbackProb, PartParam::tunedMode, PartParam::carrierNote, PartParam::carrierNoteProb,
        PartParam::carrierCents, PartParam::modulatorNote, PartParam::modulatorNoteProb, PartParam::modulatorCents,
        PartParam::cutoff, PartParam::cutoffProb, PartParam::resonance, PartParam::resonanceProb,
        PartParam::filterMode, PartParam::filterModDepth, PartParam::filterModDepthProb, PartParam::ampEnvAttack,
        PartParam::ampEnvAttackProb, PartParam::ampEnvRelease, PartParam::ampEnvReleaseProb, PartParam::ampEnvAttackCurve,
        PartParam::ampEnvAttackCurveProb, PartParam::ampEnvReleaseCurve, PartParam::ampEnvReleaseCurveProb, PartParam::pitchEnvRelease,
        PartParam::pitchEnvReleaseProb, PartParam::pitchEnvReleaseCurve, PartParam::pitchEnvReleaseCurveProb, PartParam::pitchEnvLoop,
        PartParam::pitchEnvDepth, PartParam::pitchEnvDepthProb, PartParam::level, PartParam::pan,
        PartParam::velocityTracking, PartParam::velocityRandomAmount, PartParam::triggerProbability, PartParam::drive
    };

    // The random ranges that "clear random ranges" resets: all but the two note ranges.
    inline constexpr std::array<int, 14> clearableRandomRanges { 1, 3, 5, 8, 17, 19, 22, 24, 26, 28, 30, 32, 34, 37 };

    // `partParameterIds`: the 44 full IDs of every part.
    const std::array<juce::StringArray, 12>& partParameterIds();
}
