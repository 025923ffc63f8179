#pragma once

#include "AmpEnvelope.h"
#include "DrumFilter.h"
#include "PartEngineSettings.h"
#include "PitchEnvelope.h"
#include "SoundMorph.h"
#include "TriggerVariation.h"

#include <juce_audio_basics/juce_audio_basics.h>

// One hit of one part: a sine carrier frequency-modulated by a sine modulator
// with frequency feedback, shaped by the amplitude and pitch envelopes, filtered
// and driven. Note-offs never shorten a hit; the voice frees itself when its
// amplitude envelope has run out. Each voice adds its output to the channel of
// its part in the buffer it renders into.
class VelmorinSynthVoice : public juce::SynthesiserVoice
{
public:
    VelmorinSynthVoice();

    bool canPlaySound (juce::SynthesiserSound*) override { return available; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void aftertouchChanged (int) override {}
    void channelPressureChanged (int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // Called by the processor before every block; takes effect from the next
    // sample. The voice reads the records in place: they belong to the caller,
    // must outlive the voice's use of them, and change only between blocks.
    void setEngineSettings (const PartEngineSettings (&settings)[numParts]) noexcept { engineSettings = settings; }

    // A note that starts while *noteMorph is 0 to 1 plays at that morph for
    // its whole life, its part worked out from these records (which change
    // only between blocks) instead of the settings above; below 0 it follows
    // them. Its level is its own too: it applies it itself and adds to the
    // channel numParts + part (ownChannel), which the processor adds to the
    // part after the part's level.
    void setMorphedParts (const MorphedPart (&parts)[numParts], const float* noteMorph) noexcept
    {
        morphedParts = parts;
        noteMorphSource = noteMorph;
    }

    // Zeroes the feedback memory and the filter state.
    void resetState() noexcept;

    // Silences and frees the voice at once, leaving it as a new voice would be.
    void cut() noexcept;

    // Fades the sounding hit out over chokeSeconds from the next sample it
    // renders (the choking hit's own); a hit already choked stays as it is.
    // The voice then runs on silently to the end of the hit's envelope, as it
    // would have sounded: hits take the same voices as without chokes, and
    // every other part's hits, whose variations each voice draws itself, play
    // to the same bits.
    void choke() noexcept;

    // Short enough to cut a ring at once to the ear, long enough that the
    // fade's half cosine never clicks.
    static constexpr double chokeSeconds = 0.005;

    bool isSounding() const noexcept { return ! ampEnvelope.isFinished(); }

    // Whether the last note started a hit (false when its trigger probability skipped it).
    bool startedHit() const noexcept { return hitStarted; }

    // An unavailable voice never starts a note. The polyphony choice switches
    // voices off this way, because the audio thread must not delete them.
    void setAvailable (bool shouldBeAvailable) noexcept { available = shouldBeAvailable; }

    // Reproducible offline renders seed every voice; the plug-in seeds randomly.
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    static int partForNote (int midiNoteNumber) noexcept;

    // Hits of the window's pads travel as notes above MIDI's range, one per
    // part from this one up, so that the voice knows them: they always sound,
    // whatever the trigger probability.
    static constexpr int firstPadNote = 132;
    static constexpr int padNote (int part) noexcept { return firstPadNote + part; }
    int getCurrentPart() const noexcept { return currentPart; }
    bool playsOwnMorph() const noexcept { return ownMorph >= 0.0f; }
    int outputChannel() const noexcept { return playsOwnMorph() ? numParts + currentPart : currentPart; }

    // Samples are rendered in runs of at most this many, in passes over the run.
    static constexpr int maxRunLength = 64;

private:
    template <int width, int blockWidth>
    friend class VoiceLanes;
    friend class VelmorinSynthesiser;

    // What stays fixed for a hit through one block.
    struct HitConstants
    {
        float carrierFreq = 0.0f, modulatorFreq = 0.0f;
        float feedbackAmount = 0.0f, fmDepth = 0.0f, filterModDepth = 0.0f, ampGain = 1.0f;
        double pitchSweep = 0.0; // Hz at a pitch envelope value of 1
        bool pitchValueNeeded = false, feedbackFromModulator = false;
        int filterMode = 0;
    };

    // A run's values, sample by sample: the voice's own passes work out the
    // envelopes, the filter coefficients and the drive before the oscillators
    // and the filter run (VoiceLanes), and apply the drive after them.
    struct Run
    {
        int length = 0;
        float amp[maxRunLength], pitch[maxRunLength], drive[maxRunLength], filtered[maxRunLength];
        DrumFilter::CoefficientRun<maxRunLength> coefficients;
    };

    // Takes the block's settings. False, with the note cleared, when the hit
    // has ended and the voice has nothing to render.
    bool startBlock() noexcept;

    // The passes before the oscillators, for up to maxSamples: fewer when the
    // hit ends within them.
    void prepareRun (int maxSamples) noexcept;

    // Scales the run's levels by the choke's fade, and by 0 after it.
    void fadeChokedRun (int numSamples) noexcept;

    // Drives the filtered run and adds it to out.
    void finishRun (float* out) const noexcept;

    // The settings of the hit: its own, or its part's at the knob.
    const PartEngineSettings& settingsOfHit() const noexcept
    {
        return ownMorph >= 0.0f ? ownSettings : engineSettings[currentPart];
    }

    // Works out the hit's own settings and level again when its part's sounds changed.
    void updateOwnSettings() noexcept;

    // Renders the block after startBlock, at a width of one lane.
    void renderAlone (juce::AudioBuffer<float>&, int startSample, int numSamples) noexcept;

    double sampleRate = 44100.0;
    double envelopeSampleRate = 44100.0;
    int currentPart = 0;
    bool available = true;

    static const PartEngineSettings defaultSettings[numParts];
    const PartEngineSettings* engineSettings = defaultSettings;
    RandomOffsets offsets[numParts];
    float velocityScale[numParts];
    float velocity = 0.0f;

    const MorphedPart* morphedParts = nullptr;
    const float* noteMorphSource = nullptr;
    float ownMorph = -1.0f; // below 0: the hit follows the knob
    PartEngineSettings ownSettings;
    std::uint32_t ownGeneration = 0;
    float outputGain = 1.0f; // the hit's own level

    double carrierPhase = 0.0;
    double modulatorPhase = 0.0;
    double feedbackSample = 0.0;

    AmpEnvelope ampEnvelope;
    PitchEnvelope pitchEnvelope;
    DrumFilter filter;
    juce::SmoothedValue<float> cutoffSmoother { 11000.0f };
    juce::SmoothedValue<float> resonanceSmoother { 0.0f };
    juce::SmoothedValue<float> driveSmoother { 1.0f };

    juce::Random random;

    HitConstants hit;
    Run run;

    // Last, so that the rendering's members keep their places.
    bool hitStarted = false;
    int chokeLength = 1; // samples of a choke's fade at this sample rate
    int sinceChoke = -1; // samples of the hit since its choke, up to chokeLength; -1: not choked

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorinSynthVoice)
};
