#pragma once

#include "PatternBank.h"
#include "PatternPicks.h"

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
//
// A chain, while it plays, is laid out from the song's start in the same way:
// the step of the song gives the entry and the step inside it, so that a bar
// of the song always hears the entry and the pass that it has there.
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

        // When a picked pattern (by the Pattern parameter or a note) takes over:
        // at the playing pattern's end, at the next bar line of 4/4 from the
        // song's start, or at the next step.
        enum class Switch { end, bar, step };
        // The Fill switch by itself: in the last of every 2, 4, 8 or 16 passes
        // of the playing pattern, or in the last pass of each chain entry.
        enum class AutoFill { off, every2, every4, every8, every16, entry };

        bool chain = false;          // the chain, when it has entries, decides what plays
        int selectChannel = 0;       // 1 to 16: that channel's notes pick patterns; 0: none does
        Switch switchAt = Switch::end;
        AutoFill autoFill = AutoFill::off;
    };

    static constexpr int firstNote = 36; // part p plays note 36 + p
    static constexpr int accentVelocity = 127;

    // A host position further than this from where the last block ended is a
    // relocation; closer, it is the host's clock wandering.
    static constexpr double relocationSeconds = 0.002;

    static double quartersPerStep (int rateIndex) noexcept;
    static int fillHits (int fillRateIndex) noexcept;

    // Where steps fall, in quarters from the song's start: steps pair up, and
    // the second of a pair starts at the swing's share (0.5 to 0.75) of the pair.
    struct Grid
    {
        double quartersPerStep, swing;
        int fills;

        double stepStart (juce::int64 step) const noexcept;
        double stepSpan (juce::int64 step) const noexcept;
        juce::int64 stepAt (double quarters) const noexcept;
    };

    // Message thread or before processing.
    void prepare (double sampleRate) noexcept;
    void setSeed (juce::int64 seed) noexcept { chance.setSeed (seed); }

    // Any thread: runs the sequencer from its own clock, from step 1, while no
    // host transport plays (the window's PLAY). A host transport that starts
    // ends it.
    void setFreeRunning (bool shouldRun) noexcept { freeRunning.store (shouldRun); }
    bool isFreeRunning() const noexcept { return freeRunning.load(); }

    // Audio thread: adds the block's hits to `hits` as note-ons. `picks` are
    // the block's pattern-pick notes, each as if the Pattern parameter had
    // been set at its sample; a pattern a note picks starts from its first
    // step where it takes over (except with Switch STEP, which keeps the step).
    void process (const Transport&, const Settings&, const PatternBank&, int numSamples, juce::MidiBuffer& hits,
                  const PatternPicks* picks = nullptr) noexcept;

    // Any thread: what the last block played. The pattern that plays differs
    // from the Pattern parameter while a change waits for the pattern's end.
    bool isPlaying() const noexcept { return playing.load (std::memory_order_relaxed); }
    bool isFollowingHost() const noexcept { return followingHost.load (std::memory_order_relaxed); }
    int getPlayingPattern() const noexcept { return playingPattern.load (std::memory_order_relaxed); }
    int getPlayingStep() const noexcept { return playingStep.load (std::memory_order_relaxed); } // 0 to 31
    // Steps since the song start: a row of its own length is at this modulo its length.
    juce::int64 getPlayingSongStep() const noexcept { return playingSongStep.load (std::memory_order_relaxed); }
    // The chain's entry that plays (0 to 63), or -1 while no chain plays; and
    // the pass of the playing pattern, from 0, counted from the entry's start
    // in a chain.
    int getPlayingEntry() const noexcept { return playingEntry.load (std::memory_order_relaxed); }
    int getPlayingPass() const noexcept { return playingPass.load (std::memory_order_relaxed); }

private:
    enum class Clock { stopped, host, own };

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

    // Where a step of the song falls in what plays: the pattern, and the song
    // step at which that pattern's step 1 (of its first pass) is.
    struct Placement
    {
        int pattern = 0;
        juce::int64 origin = 0;
        int entry = -1, entryPasses = 0; // in a chain
        bool takesPick = false;          // the step is where a waiting pick takes over
    };

    // The chain's entries where each starts, in steps from the chain's start.
    struct ChainLayout
    {
        PatternChain::Entries entries;
        std::array<juce::int64, PatternChain::maxEntries + 1> starts {};
        std::array<int, PatternBank::numPatterns> lengths {};
        std::uint32_t version = 0;
        juce::int64 total = 0; // 0: no entries
        mutable int lastIndex = 0; // the entry the last step fell in

        // Whether the chain or a pattern's length changed, read without waiting.
        void update (const PatternChain&, const PatternBank&) noexcept;
        Placement placementOf (juce::int64 step) const noexcept;
    };

    // Steps still playing hits after a block's end: a nudged or rolled step
    // reaches at most one and a half of its spans past its start, so a few.
    static constexpr int maxPending = 8;

    void stop() noexcept;
    void restartAt (double position, double firstSample, const Grid&) noexcept;
    void takePatternParameter (const Settings&) noexcept;
    void takePicksUntil (double sampleInBlock) noexcept;
    bool chainPlays (const Settings& settings) const noexcept { return settings.chain && chainLayout.total > 0; }
    bool isSwitchStep (juce::int64 step, const Settings&, const PatternBank&) const noexcept;
    Placement placementOf (juce::int64 step, const Settings&, const PatternBank&) const noexcept;
    double earliestHit (juce::int64 step, const Grid&, const Placement&, const PatternBank&) const noexcept;
    double decisionTime (juce::int64 step, const Grid&, const Settings&, const PatternBank&) noexcept;
    Decision decide (juce::int64 step, const Settings&, const PatternBank&) noexcept;
    bool conditionHolds (const StepCondition&, juce::int64 local, juce::int64 firstLocal, int rowLength, int part,
                         bool fillOn) const noexcept;
    bool autoFillHolds (juce::int64 step, const Placement&, const Settings&, const PatternBank&) const noexcept;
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
    juce::int64 origin = 0, previousOrigin = 0; // where their step 1 falls: 0 unless a pick or the chain started them

    // What is picked to play next: the Pattern parameter, or a note since.
    int lastParameterPattern = -1;
    int wantedPattern = 0;
    bool wantedByNote = false; // a note's pick not yet taken: it starts its pattern over
    const PatternPicks* blockPicks = nullptr;
    const PatternPicks::Pick* nextPick = nullptr;
    ChainLayout chainLayout;
    int gridRate = -1;                 // the step rate the decisions were made at

    juce::int64 nextStep = 0;  // the first step not decided
    juce::int64 firstStep = 0; // the first step decided since a start, relocation or pattern change: its pass is FIRST
    std::array<bool, PatternBank::numParts> previousPlayed {}; // whether each part's last conditional step played
    struct DecisionTime
    {
        juce::int64 step = -1, origin = 0;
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
    std::atomic<int> playingEntry { -1 }, playingPass { 0 };
};
