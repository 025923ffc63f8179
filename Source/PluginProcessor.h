#pragma once

#include "OutputHighPass.h"
#include "PadHitQueue.h"
#include "ParameterLayout.h"
#include "engine/PartEngineSettings.h"
#include "engine/SoundMorph.h"
#include "engine/VelmorinSynthVoice.h"
#include "engine/VelmorinSynthesiser.h"
#include "sequencer/PatternBank.h"
#include "sequencer/StepSequencer.h"
#include "SequencerRoad.h"
#include "state/CCMapper.h"
#include "state/FactoryPresetsManager.h"
#include "state/BulkParameterActions.h"
#include "state/KitPresets.h"
#include "state/ParameterRandomizer.h"
#include "state/SoundsB.h"
#include "state/SoundsBActions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <limits>
#include <optional>

class VelmorinAudioProcessor : public juce::AudioProcessor
{
public:
    VelmorinAudioProcessor();
    ~VelmorinAudioProcessor() override;

    const juce::String getName() const override { return "Velmorin"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;
    bool supportsDoublePrecisionProcessing() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Validators reject a program without a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Writes the parameter tree to the user default kit file, read at start-up.
    void saveCurrentStateAsDefault();

    // Message thread: loads the kit of a program change the audio thread has
    // handed over, if any. A timer of the processor calls it, or the window's
    // while one is open.
    void loadPendingProgram();

    // Message thread: plays the part from the start of the next block, as a note
    // that always sounds. Dropped when the queue is full.
    bool playPart (int part, int velocity = padVelocity) noexcept { return padHits.post ({ part, velocity }); }

    // Whether choosing a part's sound in the window plays it; kept in the
    // preferences file for every instance.
    bool playsSoundsWhenChosen() const;
    void setPlaysSoundsWhenChosen (bool);

    // Whether loading a kit also loads its patterns and sequencer settings;
    // kept in the preferences file for every instance.
    bool kitsLoadPatterns() const;
    void setKitsLoadPatterns (bool);

    // Whether the pattern view follows the chain as it plays (FOLLOW), kept
    // in the preferences file for every instance.
    bool followsChain() const;
    void setFollowsChain (bool);

    // Any thread: runs the sequencer from its own clock while no host
    // transport plays (the window's PLAY and STOP).
    void setFreeRunning (bool shouldRun) noexcept { sequencer.setFreeRunning (shouldRun); }

    // The sequencer's parameters as they are now.
    StepSequencer::Settings sequencerSettings() const noexcept { return sequencerRoad.settings(); }

    // Any thread: the tempo the host gave with the last block, if it gave one.
    std::optional<double> getHostTempo() const noexcept { return sequencerRoad.getHostTempo(); }

    // Message thread: an open window's timer loads pending programs, and the
    // processor's own rests meanwhile, so that one timer wakes the thread.
    void setWindowLoadsPrograms (bool);

    // The kit file selected by MIDI program n, or a non-file when there is none.
    juce::File fileForProgram (int program) const;

    // Seeds every voice's generator, also of voices created later, the
    // randomiser's, the sequencer's chance and the sound choice of windows
    // opened later; for reproducible offline renders and tests only.
    void seedRandomGenerators (juce::int64 seed);
    std::optional<juce::int64> getRandomSeed() const { return voiceSeed; }

    // The voices the polyphony choice gives, as of the last block.
    int getNumVoices() const { return availableVoices.load (std::memory_order_relaxed); }

    static constexpr int padVelocity = 100;
    static constexpr int numOutputBuses = 16;
    static constexpr int maxVoices = 16; // the HIGH polyphony choice
    static constexpr double smoothingSeconds = 0.06;

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

    juce::String kitName { "INIT" };
    juce::StringArray soundNames;

    nvks::FactoryPresetsManager factorySounds { "Sound_Name" };
    nvks::FactoryPresetsManager factoryKits { "Kit_Name" };
    // The patterns, edited by the window while the audio thread plays them.
    PatternBank patterns;
    StepSequencer sequencer;
    // The sounds MORPH carries the kit to.
    SoundsB soundsB;

    KitPresets kits { parameters, kitName, soundNames, factoryKits, patterns, soundsB };
    velmorin::CCMapper ccMapper { parameters };
    ParameterRandomizer randomizer { parameters };
    BulkParameterActions bulkActions { *this, parameters, randomizer };
    SoundsBActions soundsBActions { parameters, soundsB, soundNames, randomizer, undoManager };

    // Kit files of the MIDI folder as they were when the processor was created.
    juce::StringArray midiKitFiles;

    // A program change waiting to be loaded on the message thread: the number is
    // written before the flag.
    std::atomic<int> pendingProgram { -1 };
    std::atomic<bool> pendingProgramLoad { false };

    // true: one stereo output per part; false: everything on the main output.
    std::atomic<bool> multiOutState { false };

    // RMS of each part's last block, for the window's meters. Nothing else
    // reads them, so they are worked out only while a window shows them
    // (showMeters (true), undone by showMeters (false)); otherwise they read 0.
    std::array<std::atomic<float>, numParts> partLevels {};
    void showMeters (bool shown) noexcept { meterViewers.fetch_add (shown ? 1 : -1, std::memory_order_relaxed); }

    // The part whose engine panel the editor showed last; message thread only,
    // not saved with the state.
    int editorFocusedPart = 0;

    // Whether the editor showed the pattern view rather than the engine panel
    // when it closed; message thread only, not saved with the state.
    bool editorShowsPatterns = false;

    // The amount of each engine panel's part randomiser (entry 12 unused);
    // message thread only, kept while no editor is open.
    std::array<float, numParts + 1> randomizerAmounts { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                                        1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    // The editor's preferences (its last size), shared by all instances of the
    // user: read when the processor is created, written by its editors.
    std::unique_ptr<juce::PropertiesFile> settingsFile;

    // Hits of the window's pads, waiting for the next block.
    PadHitQueue padHits;

private:
    std::atomic<int> meterViewers { 0 };

    static BusesProperties makeBuses();
    void loadStartupState();
    // A switch kept in the preferences file, on unless set off.
    bool preference (const juce::String& key) const;
    void setPreference (const juce::String& key, bool value);
    void handleProgramChange (const juce::MidiBuffer& midi) noexcept;
    VelmorinSynthVoice* makeVoice();
    void updateVoiceCount();
    void seedVoices();
    void readPartSettings();
    void renderPart (int part, juce::AudioBuffer<float>& buffer, bool toOwnBus, int numSamples);
    static float rootMeanSquare (const float* samples, int numSamples) noexcept;
    static void softClip (float* samples, int numSamples) noexcept;

    std::array<PartValuePointers, numParts> partValuePointers;

    // Marks its part to be read again by the next block when one of the
    // part's parameters moved, on whichever thread moved it; the framework
    // calls it once the new value can be read.
    struct PartChangeListener : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { changed.store (true, std::memory_order_release); }
        std::atomic<bool> changed { true };
    };
    std::array<PartChangeListener, numParts> partChanges;
    float lastMorph = -1.0f;
    std::uint32_t lastSoundsBChange = 0;
    std::atomic<float>* outputAmplitudeValue = nullptr;
    std::atomic<float>* polyphonyValue = nullptr;
    std::atomic<float>* morphValue = nullptr;
    SequencerRoad sequencerRoad { parameters, sequencer, patterns };

    VelmorinSynthesiser synth { lookUpChokeGroupValues (parameters) };
    // The synthesiser owns them; kept here so that the audio thread reaches them
    // without the synthesiser's lock.
    std::array<VelmorinSynthVoice*, maxVoices> voices {};
    std::atomic<int> availableVoices { 0 }; // written by the audio thread only
    std::optional<juce::int64> voiceSeed;
    // Each part between its A and B at the knob, which the voices play, and
    // what hits at a morph of their own work out theirs from.
    PartEngineSettings partSettings[numParts];
    MorphedPart morphedParts[numParts];

    // Each part's channel, then the own channels of hits at a morph of their own.
    static constexpr int partBufferChannels = 2 * numParts;
    juce::AudioBuffer<float> partBuffer;
    std::uint32_t ownChannelsWritten = 0; // in this block, bit p for part p
    juce::AudioBuffer<float> outputGainBuffer;
    // A level in dB and its gain, which is worked out again only when the level
    // moves: the pow is the largest single cost of an idle block.
    struct DecibelsToGain
    {
        float operator() (float dB) noexcept;
        float decibels = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;
    };

    std::array<juce::SmoothedValue<float>, numParts> levelSmoothers;
    std::array<DecibelsToGain, numParts> levelGains;
    std::array<juce::SmoothedValue<float>, numParts> panSmoothers;
    juce::SmoothedValue<float> outputGainSmoother { 0.0f };
    DecibelsToGain outputGain;
    OutputHighPass outputHighPass;

    bool anySolo = false;
    juce::uint64 touchedChannels = 0; // output channels the parts were added to in this block
    std::array<bool, numParts> soloFlags {};
    std::array<bool, numParts> muteFlags {};

    struct PendingProgramTimer : juce::Timer
    {
        explicit PendingProgramTimer (VelmorinAudioProcessor& p) : processor (p) {}
        void timerCallback() override { processor.loadPendingProgram(); }
        VelmorinAudioProcessor& processor;
    };
    PendingProgramTimer pendingProgramTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmorinAudioProcessor)
};
