#pragma once

#include "PluginProcessor.h"

#include <vector>

// Renders factory sounds and kits with the real engine and measures what a
// musician would listen for. Shared by the tests and velmorin-factory-report.
namespace factory_analysis
{
constexpr double sampleRate = 48000.0;

// Writes a sound document's normalised values into one part's parameters, the
// way a sound preset is applied, and returns that part's engine settings.
PartEngineSettings applySound (VelmorinAudioProcessor& processor, const juce::XmlElement& sound, int part = 0);

// One hit at velocity 1 on a fresh voice, rendered until it has fallen silent
// (at most maxSeconds). This is the voice's output, before the part level.
std::vector<float> renderHit (const PartEngineSettings& settings, juce::int64 seed, double maxSeconds = 3.0);

struct HitMeasurement
{
    bool finite = true;
    float peak = 0.0f;              // linear, full scale 1
    double peakSeconds = 0.0;       // time of the peak after the hit
    double decaySeconds = 0.0;      // the last moment the hit is above -60 dBFS
    double lowShare = 0.0;          // energy share below 250 Hz
    double bodyShare = 0.0;         // energy share from 150 Hz to 2 kHz
    double brightShare = 0.0;       // energy share above 2 kHz
    double highShare = 0.0;         // energy share above 4 kHz
    double strongestOctaveShare = 0.0; // energy share of the loudest octave band
    double periodicity = 0.0;       // best normalised autocorrelation for a pitch from 50 Hz to 2 kHz
};

constexpr float silenceThreshold = 0.001f; // -60 dBFS

HitMeasurement measureHit (const std::vector<float>& samples);

// Category traits: what the name promises. Returns an empty string when the hit
// has them all, otherwise what is missing.
juce::String checkCategoryTraits (const juce::String& category, const HitMeasurement& hit);

struct KitMeasurement
{
    float mixPeak = 0.0f;                 // main output, all twelve parts hit at once
    std::array<float, numParts> partPeaks {}; // each part on its own bus, after level and pan
    bool finite = true;
};

// Loads the kit into the processor's parameter tree and hits all twelve parts
// together at velocity 1, with every trigger sounding and no random velocity,
// so that the measurement is the kit's full hit; with the Morph knob at
// `morphPercent` between the kit's sounds and its sounds B.
KitMeasurement measureKit (const juce::XmlElement& kit, juce::int64 seed, float morphPercent = 0.0f);
} // namespace factory_analysis
