/*
 * Validates ratio conditions and converts conditions to and from their text, with one name table
 * serving both directions so that they agree.
 */
#include "Step.h"

namespace
{
using Type = StepCondition::Type;

struct NamedType { Type type; const char* name; };
constexpr NamedType namedTypes[] {
    { Type::always, "ALWAYS" }, { Type::first, "FIRST" }, { Type::notFirst, "NOT FIRST" }, { Type::fill, "FILL" },
    { Type::notFill, "NOT FILL" }, { Type::prev, "PREV" }, { Type::notPrev, "NOT PREV" },
};
}

std::optional<StepCondition> StepCondition::ratio (int a, int b) noexcept
{
    // 1:1 is refused too, since it would hold on every pass.
    if (b < 2 || b > maxPasses || a < 1 || a > b)
        return std::nullopt;
    return StepCondition { Type::ratio, (std::uint8_t) a, (std::uint8_t) b };
}

juce::String StepCondition::toText() const
{
    if (type == Type::ratio)
        return juce::String (a) + ":" + juce::String (b);
    for (const auto& named : namedTypes)
        if (named.type == type)
            return named.name;
    return "ALWAYS";
}

std::optional<StepCondition> StepCondition::fromText (const juce::String& text)
{
    // Names must match exactly, case included; a and b stay at their defaults.
    for (const auto& named : namedTypes)
        if (text == named.name)
            return StepCondition { named.type, 1, 1 };

    const auto a = text.upToFirstOccurrenceOf (":", false, false), b = text.fromFirstOccurrenceOf (":", false, false);
    // One digit a side is enough for counts up to 8. Text without a colon leaves b empty and fails
    // here, while 5:4 passes and is refused by ratio.
    const auto isCount = [] (const juce::String& digits) { return digits.length() == 1 && digits.containsOnly ("0123456789"); };
    if (! isCount (a) || ! isCount (b))
        return std::nullopt;
    return ratio (a.getIntValue(), b.getIntValue());
}
