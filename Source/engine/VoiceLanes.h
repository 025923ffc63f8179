#pragma once

#include "Lanes.h"
#include "VelmorinSynthVoice.h"

// The oscillators and the filter of up to `width` sounding voices, side by side
// in vector lanes, one voice per lane. These are the only stages that wait on
// the previous sample, so one voice alone spends most of its time on them; a
// lane does the same operations in the same order as the voice at width 1, so
// a voice sounds the same in any lane. The rest of a voice's work (envelopes,
// filter coefficients, drive) stays with the voice, in passes over runs.
//
// Lanes go in blocks of blockWidth, as many doubles as fill a register: four
// with AVX2, eight with AVX-512. Wider vectors would not be split into
// registers for every operation (GCC compares and selects them lane by lane),
// so a run steps each block in turn, and the blocks' chains of operations
// overlap. Blocks without a voice are left out.
template <int width, int blockWidth = (width < 4 ? width : 4)>
class VoiceLanes
{
public:
    // Renders numVoices (1 to width) voices whose startBlock has returned true,
    // each adding its samples to its part's channel, in the order given. The
    // voices are rendered run by run, and within a run one after the other,
    // so every sample of the buffer sums them in the order given. Built for
    // AVX-512 where blockWidth is 8, otherwise in the copies of
    // VELMORIN_RENDER_CLONES.
    void render (VelmorinSynthVoice* const* voices, int numVoices,
                 juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

private:
    static constexpr int blocks = width / blockWidth;
    static_assert (blocks * blockWidth == width);

    using Double = typename Lanes::Of<blockWidth>::Double;
    using Float = typename Lanes::Of<blockWidth>::Float;
    using DoubleMask = typename Lanes::Of<blockWidth>::DoubleMask;

    static constexpr int runLength = VelmorinSynthVoice::maxRunLength;

    // A block's oscillator and filter state and its block constants. Lanes
    // without a voice hold whatever they last held; their results are never read.
    struct Block
    {
        Double carrierPhase {}, modulatorPhase {}, feedbackSample {};
        Float state1 {}, state2 {};

        Double radiansPerHz {}, carrierFrequency {}, modulatorFrequency {};
        Double feedbackDeviation {}, fmDeviation {}, pitchSweep {};
        DoubleMask feedbackFromModulator {};
        DrumFilter::ModeOf<Float> filterMode;
    };

    // A run's inputs and output, sample by sample.
    struct Sample
    {
        Float pitch {};
        DrumFilter::CoefficientsOf<Float> coefficients;
        Float filtered {};
    };

    // Inlined into render, so that they are built for each processor too.
    [[gnu::always_inline]] void renderVoices (VelmorinSynthVoice* const* voices, int numVoices,
                                              juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    [[gnu::always_inline]] void load (int lane, const VelmorinSynthVoice&) noexcept;
    // The runs' inputs into the blocks' samples, and the filtered samples back
    // into the sounding voices' runs, for the first `length` samples, a square
    // of blockWidth lanes by blockWidth samples at a time. Lanes of an idle
    // voice take idleRun, so that they compute on harmless values.
    using Run = VelmorinSynthVoice::Run;
    static inline const Run idleRun {};
    [[gnu::always_inline]] void takeRuns (const Run* const* runs, int numBlocks, int length) noexcept;
    [[gnu::always_inline]] void giveFiltered (Run* const* runs, int numBlocks, int length) const noexcept;
    [[gnu::always_inline]] void store (int lane, VelmorinSynthVoice&) const noexcept;
    // A sample of a block's oscillators; gives the carrier's output.
    [[gnu::always_inline]] static Double stepOscillators (Block&, const Sample&) noexcept;
    template <int numBlocks>
    [[gnu::always_inline]] void renderSamples (int from, int to) noexcept;
    template <int... counts>
    [[gnu::always_inline]] void renderSamples (int from, int to, int numBlocks, std::integer_sequence<int, counts...>) noexcept;

    Block block[(std::size_t) blocks];
    Sample samples[(std::size_t) runLength][(std::size_t) blocks];
};
