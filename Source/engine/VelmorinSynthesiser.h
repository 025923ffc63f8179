#pragma once

#include "VoiceLanes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include <juce_audio_basics/juce_audio_basics.h>

// The framework's synthesiser with two changes. Its voices, all of them
// VelmorinSynthVoice, render side by side: up to laneWidth sounding voices at a
// time share the vector lanes of one VoiceLanes, eight lanes to a register
// where the processor has AVX-512, four otherwise. And a voice-stealing choice
// that never touches the heap: JUCE 7.0.5 clears and refills an internal array
// on every steal, which frees and re-allocates on the audio thread; this picks
// exactly the voice that the framework's rules would pick, by scanning instead
// of sorting. And choke groups: a hit that sounds ends the sounding hits of
// every part in its part's group.
class VelmorinSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int laneWidth = 16;

    // Each part's choke group, 0 (none) to maxChokeGroup, read at every hit:
    // values that another thread may change at any time. Null: no group.
    using ChokeGroupValues = std::array<const std::atomic<float>*, numParts>;
    explicit VelmorinSynthesiser (const ChokeGroupValues& groups = {}) : chokeGroups (groups) {}

    // The morph the next note-on carries, 0 to 1, or below 0 for none: set by a
    // marker (MorphMarker) and taken by that note, whichever road it came by.
    const float* noteMorph() const noexcept { return &pendingMorph; }

    void handleMidiEvent (const juce::MidiMessage&) override;
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    // Bit p: a voice at a morph of its own wrote to part p's own channel since
    // the last call.
    std::uint32_t takeOwnChannelsWritten() noexcept { return std::exchange (ownChannelsWritten, 0u); }

protected:
    void renderVoices (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    // renderVoices through the given lanes.
    template <typename LaneSet>
    void renderVoicesIn (LaneSet&, juce::AudioBuffer<float>&, int startSample, int numSamples);

    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound*, int midiChannel, int midiNoteNumber,
                                           bool stealIfNoneAvailable) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel, int midiNoteNumber) const override;

private:
    int chokeGroupOf (int part) const noexcept;

    // Ends the sounding hits of every part in the group, except `hit`.
    void choke (int group, const VelmorinSynthVoice* hit) noexcept;

    float pendingMorph = -1.0f;
    const ChokeGroupValues chokeGroups;
    // The voice the framework gave the last note-on, if any.
    mutable juce::SynthesiserVoice* lastVoiceGiven = nullptr;
    std::uint32_t ownChannelsWritten = 0;
    VoiceLanes<laneWidth> lanes;
#if VELMORIN_HAS_AVX512_COPY
    VoiceLanes<laneWidth, 8> wideLanes;
    const bool useWideLanes = Lanes::avx512Available();
#endif
};
