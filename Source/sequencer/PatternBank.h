#pragma once

#include "PatternChain.h"
#include "Step.h"

#include <array>
#include <atomic>
#include <cstdint>

// The twelve patterns A to L of an instance and the chain that orders them
// into a song. Each pattern has a length of 1 to 32 steps and, for each of the
// twelve parts, a row of 32 steps (trigger, accent, fill, chance, condition,
// velocity, nudge) and a row length of its own.
//
// The window edits while the audio thread reads: every step is one 64-bit
// atomic record and every length an atomic of its own, so a reader never waits
// and never sees half a step. A whole-pattern change is a run of stores; a
// block may see a step or two of mixed state, which is harmless.
class PatternBank
{
public:
    static constexpr int numPatterns = 12;
    static constexpr int numParts = 12;
    static constexpr int maxSteps = 32;
    static constexpr int defaultLength = 16;

    enum class Flag { trigger, accent, fill };

    // One part's flags as masks, bit s for step s + 1.
    struct PartSteps
    {
        std::uint32_t trigger = 0, accent = 0, fill = 0;

        std::uint32_t& operator[] (Flag flag) noexcept { return flag == Flag::trigger ? trigger : flag == Flag::accent ? accent : fill; }
        std::uint32_t operator[] (Flag flag) const noexcept { return flag == Flag::trigger ? trigger : flag == Flag::accent ? accent : fill; }
        bool operator== (const PartSteps& other) const noexcept
        {
            return trigger == other.trigger && accent == other.accent && fill == other.fill;
        }
    };

    // A plain copy of one pattern: the flags as masks, the other values of
    // every step beside them.
    struct Pattern
    {
        int length = defaultLength;
        std::array<PartSteps, numParts> parts {};
        std::array<std::array<StepValues, maxSteps>, numParts> values {};
        std::array<int, numParts> rowLengths {}; // 0: the pattern's length

        Step step (int part, int step) const noexcept;
        void setStep (int part, int step, const Step&) noexcept;
        int rowLengthOf (int part) const noexcept { return rowLengths[(size_t) part] > 0 ? rowLengths[(size_t) part] : length; }

        // Whether any step or row differs from what patterns held before steps
        // had values of their own.
        bool usesStepValues() const noexcept;

        bool operator== (const Pattern& other) const noexcept
        {
            return length == other.length && parts == other.parts && values == other.values && rowLengths == other.rowLengths;
        }
        bool operator!= (const Pattern& other) const noexcept { return ! (*this == other); }
    };

    PatternBank() { clear(); }

    // Any thread. Indexes out of range read as an empty part of an empty
    // pattern and are ignored by the writers.
    PartSteps stepsOf (int pattern, int part) const noexcept;
    int lengthOf (int pattern) const noexcept;
    int rowLengthOf (int pattern, int part) const noexcept; // 1 to 32, the pattern's length unless the row has its own
    bool getStep (int pattern, int part, int step, Flag) const noexcept;
    Step getStep (int pattern, int part, int step) const noexcept;
    Pattern get (int pattern) const noexcept;

    // Message thread. Values out of range are clamped.
    void setStep (int pattern, int part, int step, Flag, bool on) noexcept;
    void setStep (int pattern, int part, int step, const Step&) noexcept;
    void setLength (int pattern, int length) noexcept; // clamped to 1 to 32
    void setRowLength (int pattern, int part, int length) noexcept; // 0 for the pattern's length, else clamped to 1 to 32
    void set (int pattern, const Pattern&) noexcept;
    void clear() noexcept; // every pattern empty, 16 steps, and no chain

    PatternChain chain;

    static bool isValid (int pattern) noexcept { return pattern >= 0 && pattern < numPatterns; }

private:
    using Record = std::atomic<std::uint64_t>;
    static_assert (Record::is_always_lock_free);

    struct AtomicPattern
    {
        std::atomic<int> length { defaultLength };
        std::array<std::atomic<int>, numParts> rowLengths {};
        std::array<std::array<Record, maxSteps>, numParts> steps {};
    };

    std::array<AtomicPattern, numPatterns> patterns;
};
