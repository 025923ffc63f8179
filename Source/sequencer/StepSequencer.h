#pragma once

#include "PatternBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <limits>
#include <optional>
#include <utility>

// Plays the pattern bank in time. Each block it is told what the host's
// transport says and turns the steps that fall inside the block into note-ons
// at their exact samples, on the note road every MIDI note takes.
//
// Where a step sounds is worked out from the song position in quarter notes,
// never counted from when playback started: a host's loops, jumps, tempo
// changes and starts in the middle of a bar all give the step the position
// gives. Without a host position the sequencer keeps a clock of its own.
//
// Whether a step plays (its condition and chance) is decided once per step,
// in step order, by the time its earliest hit is due (a nudged hit comes up to
// half a step early), so that any block size gives the same hits. Chance is drawn from the
// sequencer's own generator, so that a seed gives the same song.
class StepSequencer
{
public:
    // What the host reports for a block.
    struct Transport
    {
        bool playing = false;
        std::optional<double> ppq; // position of the block's first sample, in quarter notes
        std::optional<double> bpm;
        std::optional<double> loopEnd {}; // while the host loops, where its loop ends, in quarter notes
    };

    // The sequencer's parameters as plain values.
    struct Settings
    {
        bool on = false;
        int pattern = 0;             // the Pattern parameter: what should play
        int rateIndex = 2;           // 1/8, 1/8T, 1/16, 1/16T, 1/32
        double swing = 50.0;         // percent, 50 (straight) to 75
        int fillRateIndex = 2;       // 2, 3, 4, 6, 8 hits
        double tempo = 120.0;        // BPM of the own clock when the host gives none
        bool fill = false;           // the Fill switch: FILL steps play, NOT FILL steps do not
    };

    static constexpr int firstNote = 36; // part p plays note 36 + p
    static constexpr int accentVelocity = 127;

    // A host position further than this from where the last block ended is a
    // relocation; closer, it is the host's clock wandering.
    static constexpr double relocationSeconds = 0.002;

    static double quartersPerStep (int rateIndex) noexcept;
    static int fillHits (int fillRateIndex) noexcept;

    // Message thread or before processing.
    void prepare (double sampleRate) noexcept;
    void setSeed (juce::int64 seed) noexcept { chance.setSeed (seed); }

    // Any thread: runs the sequencer from its own clock, from step 1, while no
    // host transport plays (the window's PLAY). A host transport that starts
    // ends it.
    void setFreeRunning (bool shouldRun) noexcept { freeRunning.store (shouldRun); }
    bool isFreeRunning() const noexcept { return freeRunning.load(); }

    // Audio thread: adds the block's hits to `hits` as note-ons.
    void process (const Transport&, const Settings&, const PatternBank&, int numSamples, juce::MidiBuffer& hits) noexcept;

    // Any thread: what the last block played. The pattern that plays differs
    // from the Pattern parameter while a change waits for the pattern's end.
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    bool isFollowingHost() const noexcept { return followingHost.load (std::memory_order_relaxed); }
    int getPlayingPattern() const noexcept { return playingPattern.load (std::memory_order_relaxed); }
    int getPlayingStep() const noexcept { return playingStep.load (std::memory_order_relaxed); } // 0 to 31
    // Steps since the song start: a row of its own length is at this modulo its length.
    juce::int64 getPlayingSongStep() const noexcept { return playingSongStep.load (std::memory_order_relaxed); }

private:
    enum class Clock { stopped, host, own };

    struct Grid
    {
        double quartersPerStep, swing;
        int fills;

        double stepStart (juce::int64 step) const noexcept;
        double stepSpan (juce::int64 step) const noexcept;
        juce::int64 stepAt (double quarters) const noexcept;
    };

    // Which parts play a step, and how: decided once, played over the blocks
    // its hits fall in.
    struct Decision
    {
        juce::int64 step = 0;
        std::uint32_t parts = 0, rolls = 0; // bit p: part p plays the step, rolled
        std::array<std::uint8_t, PatternBank::numParts> velocity {};
        std::array<std::int8_t, PatternBank::numParts> nudge {};
        std::array<std::int8_t, PatternBank::numParts> morph {}; // StepValues::noMorph: the knob's
        std::int8_t earliestNudge = 0, latestNudge = 0; // over the parts that play

        // The earliest hit not played yet, as the grid of the last block put it:
        // the blocks before it need not look at the step.
        double nextHit = -std::numeric_limits<double>::infinity();
        double nextHitSwing = 0.0;
    };

    // Steps still playing hits after a block's end: a nudged or rolled step
    // reaches at most one and a half of its spans past its start, so a few.
    static constexpr int maxPending = 8;

    void stop() noexcept;
    void restartAt (double position, double firstSample, const Grid&) noexcept;
    int patternFor (juce::int64 step, const Settings&, const PatternBank&) const noexcept;
    double earliestHit (juce::int64 step, const Grid&, int pattern, const PatternBank&) const noexcept;
    double decisionTime (juce::int64 step, const Grid&, const Settings&, const PatternBank&) noexcept;
    Decision decide (juce::int64 step, const Settings&, const PatternBank&) noexcept;
    bool conditionHolds (const StepCondition&, juce::int64 step, int rowLength, int part, bool fillOn) const noexcept;
    void playEvents (const Grid&, const Settings&, const PatternBank&, std::optional<double> loopEnd, double blockStart,
                     double quartersPerSample, int numSamples, juce::MidiBuffer& hits) noexcept;
    std::pair<double, double> hitSpan (const Decision&, const Grid&) const noexcept;
    // Plays the step's hits that fall in the block; whether any come later.
    bool playHits (Decision&, const Grid&, double blockStart, double end, double quartersPerSample, int numSamples,
                   juce::MidiBuffer& hits) const noexcept;

    double sampleRate = 48000.0;
    std::atomic<bool> freeRunning { false };

    Clock clock = Clock::stopped;
    double ownPosition = 0.0;    // quarters since the own clock started
    double expectedPosition = 0.0; // where the host should be at the next block
    double cursor = 0.0;         // events before this time (quarters) are done
    double playStart = 0.0;      // where playback last started or relocated: an early hit of a later step plays here, late
    int activePattern = 0, previousPattern = 0;
    juce::int64 patternChangeStep = 0; // the step from which activePattern plays, previousPattern before
    int gridRate = -1;                 // the step rate the decisions were made at

    juce::int64 nextStep = 0;  // the first step not decided
    juce::int64 firstStep = 0; // the first step decided since a start, relocation or pattern change: its pass is FIRST
    std::array<bool, PatternBank::numParts> previousPlayed {}; // whether each part's last conditional step played
    struct DecisionTime
    {
        juce::int64 step = -1;
        int pattern = -1;
        double quartersPerStep = 0.0, swing = 0.0, time = 0.0;
    };
    DecisionTime nextDecision; // when the next step is decided, for its step, pattern and grid
    std::array<Decision, maxPending> pending {};
    int numPending = 0;
    juce::Random chance;

    std::atomic<bool> playing { false }, followingHost { false };
    std::atomic<int> playingPattern { 0 }, playingStep { 0 };
    std::atomic<juce::int64> playingSongStep { 0 };
};
