#include "PatternBank.h"

#include <algorithm>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

bool isPart (int part) noexcept { return part >= 0 && part < PatternBank::numParts; }
bool isStep (int step) noexcept { return step >= 0 && step < PatternBank::maxSteps; }
}

PatternBank::PartSteps PatternBank::stepsOf (int pattern, int part) const noexcept
{
    if (! isValid (pattern) || ! isPart (part))
        return {};

    const auto& masks = patterns[(size_t) pattern].masks[(size_t) part];
    return { masks[0].load (relaxed), masks[1].load (relaxed), masks[2].load (relaxed) };
}

int PatternBank::lengthOf (int pattern) const noexcept
{
    return isValid (pattern) ? patterns[(size_t) pattern].length.load (relaxed) : defaultLength;
}

bool PatternBank::getStep (int pattern, int part, int step, Flag flag) const noexcept
{
    return isStep (step) && ((stepsOf (pattern, part)[flag] >> step) & 1u) != 0;
}

PatternBank::Pattern PatternBank::get (int pattern) const noexcept
{
    Pattern copy;
    copy.length = lengthOf (pattern);
    for (int part = 0; part < numParts; ++part)
        copy.parts[(size_t) part] = stepsOf (pattern, part);
    return copy;
}

void PatternBank::setStep (int pattern, int part, int step, Flag flag, bool on) noexcept
{
    if (! isValid (pattern) || ! isPart (part) || ! isStep (step))
        return;

    auto& mask = patterns[(size_t) pattern].masks[(size_t) part][(size_t) flag];
    const auto bit = std::uint32_t (1) << step;
    if (on)
        mask.fetch_or (bit, relaxed);
    else
        mask.fetch_and (~bit, relaxed);
}

void PatternBank::setLength (int pattern, int length) noexcept
{
    if (isValid (pattern))
        patterns[(size_t) pattern].length.store (std::clamp (length, 1, maxSteps), relaxed);
}

void PatternBank::set (int pattern, const Pattern& source) noexcept
{
    if (! isValid (pattern))
        return;

    setLength (pattern, source.length);
    for (int part = 0; part < numParts; ++part)
        for (auto flag : { Flag::trigger, Flag::accent, Flag::fill })
            patterns[(size_t) pattern].masks[(size_t) part][(size_t) flag].store (source.parts[(size_t) part][flag], relaxed);
}

void PatternBank::clear() noexcept
{
    for (int pattern = 0; pattern < numPatterns; ++pattern)
        set (pattern, {});
}
