#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// When a step plays, beside its chance.
struct StepCondition
{
    enum class Type : std::uint8_t { always, ratio, first, notFirst, fill, notFill, prev, notPrev };

    Type type = Type::always;
    std::uint8_t a = 1, b = 1; // ratio only: the a-th of every b passes of the row, 1 <= a <= b, 2 <= b <= 8

    static constexpr int maxPasses = 8;

    // Ratios out of range give nothing.
    static std::optional<StepCondition> ratio (int a, int b) noexcept;

    // "ALWAYS", "3:4", "FIRST", "NOT FIRST", "FILL", "NOT FILL", "PREV", "NOT PREV".
    juce::String toText() const;
    static std::optional<StepCondition> fromText (const juce::String&);

    bool operator== (const StepCondition& other) const noexcept { return type == other.type && a == other.a && b == other.b; }
    bool operator!= (const StepCondition& other) const noexcept { return ! (*this == other); }
};

// Everything a step holds beside its trigger, accent and fill flags.
struct StepValues
{
    static constexpr int minChance = 1, maxChance = 100;
    static constexpr int minVelocity = 1, maxVelocity = 127;
    static constexpr int maxNudge = 12; // twenty-fourths of the step's span, either way
    static constexpr int maxMorph = 100;
    static constexpr std::int8_t noMorph = -1;

    std::uint8_t chance = maxChance; // percent
    StepCondition condition;
    std::uint8_t velocity = 100;
    std::int8_t nudge = 0;
    std::int8_t morph = noMorph; // 0 to 100, or none

    // Whether the step's playing depends on more than its trigger: the steps a
    // PREV condition looks back to.
    bool isConditional() const noexcept { return chance < maxChance || condition.type != StepCondition::Type::always; }

    bool operator== (const StepValues& other) const noexcept
    {
        return chance == other.chance && condition == other.condition && velocity == other.velocity && nudge == other.nudge
               && morph == other.morph;
    }
    bool operator!= (const StepValues& other) const noexcept { return ! (*this == other); }
};

// One step whole.
struct Step
{
    bool trigger = false, accent = false, fill = false;
    StepValues values;

    bool operator== (const Step& other) const noexcept
    {
        return trigger == other.trigger && accent == other.accent && fill == other.fill && values == other.values;
    }
    bool operator!= (const Step& other) const noexcept { return ! (*this == other); }
};
