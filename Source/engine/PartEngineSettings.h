#pragma once

// One part's sound settings in engine units. The processor fills one record per
// part at the start of every block and copies all twelve into every voice.

struct RandomRange
{
    float magnitude = 0.0f; // width of the per-hit variation, 0 to 1
    bool upward = true;     // direction; +0 and -0 both count as upward

    static RandomRange fromParameter (float p) noexcept
    {
        return { p < 0.0f ? -p : p, ! (p < 0.0f) };
    }
};

struct PartEngineSettings
{
    float carrierFreq = 220.0f;  // Hz
    float modulatorFreq = 220.0f;
    float fmDepth = 0.0f;        // 0 to 1
    float feedback = 0.0f;       // 0 to 0.99
    bool tunedMode = false;
    float carrierNote = 36.0f;   // MIDI note number
    float modulatorNote = 36.0f;
    float carrierCents = 0.0f;   // fraction of a semitone
    float modulatorCents = 0.0f;
    int feedbackMode = 0;        // 0: carrier feeds the modulator, 1: modulator feeds itself

    float attackMs = 10.0f;
    float releaseMs = 200.0f;
    float attackCurve = 1.0f;
    float releaseCurve = 1.0f;

    float cutoff = 11000.0f;     // Hz
    float resonance = 0.0f;      // 0 to 1
    int filterMode = 0;          // 0 low-pass, 1 high-pass, 2 band-pass, 3 notch
    float filterModDepth = 0.0f; // -1 to 1; the sign picks the modulation source

    float pitchReleaseMs = 200.0f;
    float pitchCurve = 1.0f;
    bool pitchLoop = false;
    float pitchDepth = 0.0f;     // 0 to 1

    float triggerProbability = 1.0f; // 0 to 1
    bool velocityTracking = false;
    float velocityRandomAmount = 0.0f; // 0 to 1
    float driveGain = 1.0f;      // 1 to 100

    RandomRange carrierFreqRange, modulatorFreqRange, carrierNoteRange, modulatorNoteRange,
                fmDepthRange, feedbackRange, attackRange, releaseRange, attackCurveRange,
                releaseCurveRange, cutoffRange, resonanceRange, filterModDepthRange,
                pitchDepthRange, pitchReleaseRange, pitchCurveRange;
};

constexpr int numParts = 12;
