#include "PatternBank.h"

#include <algorithm>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

bool isPart (int part) noexcept { return part >= 0 && part < PatternBank::numParts; }
bool isStep (int step) noexcept { return step >= 0 && step < PatternBank::maxSteps; }

// A step record, low bits first: trigger, accent, fill (1 each), chance (7),
// condition type, a - 1, b - 1 (3 each), velocity (7), nudge + 12 (5), has a
// morph (1), morph (7).
struct Field { int shift, bits; };
constexpr Field triggerBit { 0, 1 }, accentBit { 1, 1 }, fillBit { 2, 1 }, chanceField { 3, 7 }, conditionType { 10, 3 },
    conditionA { 13, 3 }, conditionB { 16, 3 }, velocityField { 19, 7 }, nudgeField { 26, 5 }, hasMorphBit { 31, 1 },
    morphField { 32, 7 };

constexpr std::uint64_t bitOf (PatternBank::Flag flag) noexcept
{
    return std::uint64_t (1) << (flag == PatternBank::Flag::trigger ? triggerBit.shift : flag == PatternBank::Flag::accent ? accentBit.shift : fillBit.shift);
}

constexpr std::uint64_t put (Field field, int value) noexcept
{
    return ((std::uint64_t) value & ((std::uint64_t (1) << field.bits) - 1)) << field.shift;
}

constexpr int take (std::uint64_t record, Field field) noexcept
{
    return (int) ((record >> field.shift) & ((std::uint64_t (1) << field.bits) - 1));
}

std::uint64_t pack (const Step& step) noexcept
{
    const auto& v = step.values;
    // One record for one condition: a and b mean something for ratios only.
    const auto condition = v.condition.type != StepCondition::Type::ratio ? StepCondition { v.condition.type, 1, 1 }
                                                                           : StepCondition::ratio (v.condition.a, v.condition.b).value_or (StepCondition {});
    const auto hasMorph = v.morph != StepValues::noMorph;
    return put (triggerBit, step.trigger) | put (accentBit, step.accent) | put (fillBit, step.fill)
           | put (chanceField, std::clamp ((int) v.chance, StepValues::minChance, StepValues::maxChance))
           | put (conditionType, (int) condition.type) | put (conditionA, condition.a - 1) | put (conditionB, condition.b - 1)
           | put (velocityField, std::clamp ((int) v.velocity, StepValues::minVelocity, StepValues::maxVelocity))
           | put (nudgeField, std::clamp ((int) v.nudge, -StepValues::maxNudge, StepValues::maxNudge) + StepValues::maxNudge)
           | put (hasMorphBit, hasMorph) | put (morphField, hasMorph ? std::clamp ((int) v.morph, 0, StepValues::maxMorph) : 0);
}

Step unpack (std::uint64_t record) noexcept
{
    Step step;
    step.trigger = take (record, triggerBit) != 0;
    step.accent = take (record, accentBit) != 0;
    step.fill = take (record, fillBit) != 0;
    auto& v = step.values;
    v.chance = (std::uint8_t) take (record, chanceField);
    v.condition = { (StepCondition::Type) take (record, conditionType), (std::uint8_t) (take (record, conditionA) + 1),
                    (std::uint8_t) (take (record, conditionB) + 1) };
    v.velocity = (std::uint8_t) take (record, velocityField);
    v.nudge = (std::int8_t) (take (record, nudgeField) - StepValues::maxNudge);
    v.morph = take (record, hasMorphBit) != 0 ? (std::int8_t) take (record, morphField) : StepValues::noMorph;
    return step;
}

int clampedRowLength (int length) noexcept { return length <= 0 ? 0 : std::min (length, PatternBank::maxSteps); }
}

Step PatternBank::Pattern::step (int part, int s) const noexcept
{
    if (! isPart (part) || ! isStep (s))
        return {};
    const auto& masks = parts[(size_t) part];
    const auto bit = std::uint32_t (1) << s;
    return { (masks.trigger & bit) != 0, (masks.accent & bit) != 0, (masks.fill & bit) != 0, values[(size_t) part][(size_t) s] };
}

void PatternBank::Pattern::setStep (int part, int s, const Step& step) noexcept
{
    if (! isPart (part) || ! isStep (s))
        return;
    auto& masks = parts[(size_t) part];
    const auto bit = std::uint32_t (1) << s;
    masks.trigger = step.trigger ? masks.trigger | bit : masks.trigger & ~bit;
    masks.accent = step.accent ? masks.accent | bit : masks.accent & ~bit;
    masks.fill = step.fill ? masks.fill | bit : masks.fill & ~bit;
    values[(size_t) part][(size_t) s] = step.values;
}

bool PatternBank::Pattern::usesStepValues() const noexcept
{
    const Pattern plain;
    return values != plain.values || rowLengths != plain.rowLengths;
}

PatternBank::PartSteps PatternBank::stepsOf (int pattern, int part) const noexcept
{
    if (! isValid (pattern) || ! isPart (part))
        return {};

    PartSteps masks;
    const auto& row = patterns[(size_t) pattern].steps[(size_t) part];
    for (int s = 0; s < maxSteps; ++s)
    {
        const auto record = row[(size_t) s].load (relaxed);
        const auto bit = std::uint32_t (1) << s;
        masks.trigger |= take (record, triggerBit) != 0 ? bit : 0;
        masks.accent |= take (record, accentBit) != 0 ? bit : 0;
        masks.fill |= take (record, fillBit) != 0 ? bit : 0;
    }
    return masks;
}

int PatternBank::lengthOf (int pattern) const noexcept
{
    return isValid (pattern) ? patterns[(size_t) pattern].length.load (relaxed) : defaultLength;
}

int PatternBank::rowLengthOf (int pattern, int part) const noexcept
{
    const auto own = isValid (pattern) && isPart (part) ? patterns[(size_t) pattern].rowLengths[(size_t) part].load (relaxed) : 0;
    return own > 0 ? own : lengthOf (pattern);
}

bool PatternBank::getStep (int pattern, int part, int step, Flag flag) const noexcept
{
    return isValid (pattern) && isPart (part) && isStep (step)
           && (patterns[(size_t) pattern].steps[(size_t) part][(size_t) step].load (relaxed) & bitOf (flag)) != 0;
}

Step PatternBank::getStep (int pattern, int part, int step) const noexcept
{
    if (! isValid (pattern) || ! isPart (part) || ! isStep (step))
        return {};
    return unpack (patterns[(size_t) pattern].steps[(size_t) part][(size_t) step].load (relaxed));
}

PatternBank::Pattern PatternBank::get (int pattern) const noexcept
{
    Pattern copy;
    if (! isValid (pattern))
        return copy;

    const auto& source = patterns[(size_t) pattern];
    copy.length = source.length.load (relaxed);
    for (int part = 0; part < numParts; ++part)
    {
        copy.rowLengths[(size_t) part] = source.rowLengths[(size_t) part].load (relaxed);
        for (int s = 0; s < maxSteps; ++s)
            copy.setStep (part, s, unpack (source.steps[(size_t) part][(size_t) s].load (relaxed)));
    }
    return copy;
}

void PatternBank::setStep (int pattern, int part, int step, Flag flag, bool on) noexcept
{
    if (! isValid (pattern) || ! isPart (part) || ! isStep (step))
        return;

    auto& record = patterns[(size_t) pattern].steps[(size_t) part][(size_t) step];
    if (on)
        record.fetch_or (bitOf (flag), relaxed);
    else
        record.fetch_and (~bitOf (flag), relaxed);
}

void PatternBank::setStep (int pattern, int part, int step, const Step& value) noexcept
{
    if (isValid (pattern) && isPart (part) && isStep (step))
        patterns[(size_t) pattern].steps[(size_t) part][(size_t) step].store (pack (value), relaxed);
}

void PatternBank::setLength (int pattern, int length) noexcept
{
    if (isValid (pattern))
        patterns[(size_t) pattern].length.store (std::clamp (length, 1, maxSteps), relaxed);
}

void PatternBank::setRowLength (int pattern, int part, int length) noexcept
{
    if (isValid (pattern) && isPart (part))
        patterns[(size_t) pattern].rowLengths[(size_t) part].store (clampedRowLength (length), relaxed);
}

void PatternBank::set (int pattern, const Pattern& source) noexcept
{
    if (! isValid (pattern))
        return;

    setLength (pattern, source.length);
    for (int part = 0; part < numParts; ++part)
    {
        setRowLength (pattern, part, source.rowLengths[(size_t) part]);
        for (int s = 0; s < maxSteps; ++s)
            setStep (pattern, part, s, source.step (part, s));
    }
}

void PatternBank::clear() noexcept
{
    for (int pattern = 0; pattern < numPatterns; ++pattern)
        set (pattern, {});
    chain.clear();
}
