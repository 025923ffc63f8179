#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

// The complete parameter set: 46 parameters for each of the twelve parts, then
// "Output_Amplitude" and "polyphony", then the sequencer's first seven, then "Morph", then the
// sequencer's song settings, then each part's choke group ("C_Choke" ... "B_Choke"). The table in
// ParameterLayout.cpp is the one place that defines them; everything else is derived from it.

// The per-part parameters, in creation order.
enum class PartParam
{
    carrierFreq, carrierFreqProb, tunedMode, carrierNote, carrierNoteProb, carrierCents,
    modulatorFreq, modulatorFreqProb, modulatorNote, modulatorNoteProb, modulatorCents,
    fmDepth, fmDepthProb, oscillatorFeedback, oscillatorFeedbackProb, oscillatorFeedbackMode,
    ampEnvAttack, ampEnvAttackProb, ampEnvRelease, ampEnvReleaseProb,
    ampEnvAttackCurve, ampEnvAttackCurveProb, ampEnvReleaseCurve, ampEnvReleaseCurveProb,
    cutoff, cutoffProb, resonance, resonanceProb, filterMode, filterModDepth, filterModDepthProb,
    pitchEnvRelease, pitchEnvReleaseProb, pitchEnvReleaseCurve, pitchEnvReleaseCurveProb,
    pitchEnvLoop, pitchEnvDepth, pitchEnvDepthProb,
    triggerProbability, velocityRandomAmount, drive, level, velocityTracking, pan, solo, mute
};

constexpr int numPartParameters = 46;
constexpr int numSequencerParameters = 11;
constexpr int numChokeGroupParameters = 12;
constexpr int numParameters = numPartParameters * 12 + 2 + numSequencerParameters + 1 + numChokeGroupParameters;

namespace ParameterIds
{
    inline constexpr const char* outputAmplitude = "Output_Amplitude";
    inline constexpr const char* polyphony = "polyphony";

    inline constexpr const char* sequencerOn = "Seq_On";
    inline constexpr const char* pattern = "Seq_Pattern";
    inline constexpr const char* stepRate = "Seq_Rate";
    inline constexpr const char* swing = "Seq_Swing";
    inline constexpr const char* fillRate = "Seq_Fill_Rate";
    inline constexpr const char* tempo = "Seq_Tempo";
    inline constexpr const char* fillSwitch = "Seq_Fill";
    inline constexpr const char* chain = "Seq_Chain";
    inline constexpr const char* patternSelect = "Seq_Select";
    inline constexpr const char* patternSwitch = "Seq_Switch";
    inline constexpr const char* autoFill = "Seq_Auto_Fill";

    // The sequencer's parameters, in creation order: the song's four come after "Morph".
    inline constexpr const char* sequencer[numSequencerParameters] { sequencerOn, pattern, stepRate, swing, fillRate, tempo,
                                                                     fillSwitch, chain, patternSelect, patternSwitch, autoFill };
    constexpr int numSongParameters = 4;

    // 0 to 100 %: how far every part has gone from its sound A to its sound B.
    inline constexpr const char* morph = "Morph";
}

// A part's choke group belongs to the kit, not to its sound: choices NONE and
// 1 to maxChokeGroup. A hit of a part in a group ends every sounding hit of
// every part in that group, its own included.
constexpr int maxChokeGroup = 4;

// "C_Choke", "C_Sharp_Choke" ... "B_Choke".
juce::String chokeGroupParameterId (int part);

// Identifier prefix of a part ("C", "C_Sharp" ... "B"); "C" for any index outside 1 to 11.
juce::String partPrefix (int part);

// Name of a MIDI note: "C-1" for 0, "C4" for 60, "G9" for 127; empty outside.
juce::String midiNoteName (int noteNumber);

// Note name of a part ("C", "C#" ... "B").
juce::String partNoteName (int part);

// The ID suffix of a per-part parameter ("Carrier_Freq", "Carrier_Freq_Prob" ...).
juce::String partParameterSuffix (PartParam param);

// "<prefix>_<suffix>" with the given version hint.
juce::ParameterID partParameterId (const juce::String& suffix, int part, int versionHint);

// The full ID of one part's parameter, for example "C_Sharp_Cutoff".
juce::String partParameterIdString (PartParam param, int part);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The plain range of a per-part parameter.
juce::NormalisableRange<float> partParameterRange (PartParam param);

// Whether a per-part parameter is a switch or a choice (at most four values),
// rather than a continuous value.
bool isSteppedPartParameter (PartParam param);

// The parameters of one part that the randomiser moves, in creation order.
std::vector<PartParam> randomisablePartParameters();

// One part's plain parameter values, indexed by PartParam.
using PartValues = std::array<float, numPartParameters>;

// Pointers to the current plain values of one part's parameters, looked up once.
struct PartValuePointers
{
    std::array<std::atomic<float>*, numPartParameters> values {};

    PartValues read() const noexcept
    {
        PartValues result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = values[i]->load (std::memory_order_relaxed);
        return result;
    }

    float operator[] (PartParam p) const noexcept
    {
        return values[(size_t) p]->load (std::memory_order_relaxed);
    }
};

PartValuePointers lookUpPartValuePointers (juce::AudioProcessorValueTreeState& state, int part);

// The current values of the twelve parts' choke groups, looked up once.
std::array<const std::atomic<float>*, 12> lookUpChokeGroupValues (juce::AudioProcessorValueTreeState& state);
