#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The twelve patterns A to L of an instance. Each has a length of 1 to 32 steps
// and, for each of the twelve parts, three flags per step: trigger, accent and
// fill, kept as one 32-bit mask per flag (bit s is step s + 1).
//
// The window edits while the audio thread reads: every mask and length is an
// atomic of its own, so a reader never waits. A whole-pattern change is a run
// of stores; a block may see a step or two of mixed state, which is harmless.
class PatternBank
{
public:
    static constexpr int numPatterns = 12;
    static constexpr int numParts = 12;
    static constexpr int maxSteps = 32;
    static constexpr int defaultLength = 16;

    enum class Flag { trigger, accent, fill };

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

    // A plain copy of one pattern.
    struct Pattern
    {
        int length = defaultLength;
        std::array<PartSteps, numParts> parts {};

        bool operator== (const Pattern& other) const noexcept { return length == other.length && parts == other.parts; }
        bool operator!= (const Pattern& other) const noexcept { return ! (*this == other); }
    };

    PatternBank() { clear(); }

    // Any thread. Indexes out of range read as an empty part of an empty
    // pattern and are ignored by the writers.
    PartSteps stepsOf (int pattern, int part) const noexcept;
    int lengthOf (int pattern) const noexcept;
    bool getStep (int pattern, int part, int step, Flag) const noexcept;
    Pattern get (int pattern) const noexcept;

    // Message thread.
    void setStep (int pattern, int part, int step, Flag, bool on) noexcept;
    void setLength (int pattern, int length) noexcept; // clamped to 1 to 32
    void set (int pattern, const Pattern&) noexcept;
    void clear() noexcept; // every pattern empty, 16 steps

    static bool isValid (int pattern) noexcept { return pattern >= 0 && pattern < numPatterns; }

private:
    struct AtomicPattern
    {
        std::atomic<int> length { defaultLength };
        std::array<std::array<std::atomic<std::uint32_t>, 3>, numParts> masks {};
    };

    std::array<AtomicPattern, numPatterns> patterns;
};
