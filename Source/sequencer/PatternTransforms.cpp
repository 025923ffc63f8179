#include "PatternTransforms.h"

#include <algorithm>

namespace PatternTransforms
{
namespace
{
// Rotates the first steps of each row, as many as the row plays, by one step.
Pattern rotated (const Pattern& pattern, bool earlier)
{
    auto result = pattern;
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        const auto length = std::clamp (pattern.rowLengthOf (part), 1, PatternBank::maxSteps);
        for (int s = 0; s < length; ++s)
            result.setStep (part, earlier ? s : (s + 1) % length, pattern.step (part, earlier ? (s + 1) % length : s));
    }
    return result;
}

// How likely a part of a category plays step s of a bar of sixteen, and how
// likely a step it plays is accented or rolled.
struct Feel
{
    float (*chance) (int step);
    float accentOnBeat, accentOffBeat, fill;
};

bool onBeat (int step) { return step % 4 == 0; }

const Feel kick { [] (int s) { return s == 0 ? 1.0f : onBeat (s) ? 0.7f : s % 2 == 0 ? 0.12f : 0.04f; }, 0.35f, 0.05f, 0.03f };
const Feel snare { [] (int s) { return s % 8 == 4 ? 0.95f : s % 2 == 1 ? 0.07f : 0.04f; }, 0.25f, 0.05f, 0.1f };
const Feel hat { [] (int s) { return s % 2 == 0 ? 0.85f : 0.4f; }, 0.3f, 0.05f, 0.12f };
const Feel sparse { [] (int s) { return onBeat (s) ? 0.08f : 0.12f; }, 0.2f, 0.1f, 0.05f };
const Feel synth { [] (int s) { return onBeat (s) ? 0.15f : 0.06f; }, 0.2f, 0.05f, 0.03f };

const Feel& feelOf (const juce::String& soundName)
{
    if (soundName.startsWithIgnoreCase ("KICK"))
        return kick;
    if (soundName.startsWithIgnoreCase ("SNR"))
        return snare;
    if (soundName.startsWithIgnoreCase ("HAT"))
        return hat;
    if (soundName.startsWithIgnoreCase ("SYNTH"))
        return synth;
    return sparse; // PERC, FX and anything else
}
}

Pattern shiftedLeft (Pattern pattern) { return rotated (pattern, true); }
Pattern shiftedRight (Pattern pattern) { return rotated (pattern, false); }

Pattern doubled (Pattern pattern)
{
    constexpr int half = PatternBank::maxSteps / 2;
    for (int part = 0; part < PatternBank::numParts; ++part)
        for (int s = 0; s < half; ++s)
            pattern.setStep (part, s + half, pattern.step (part, s));
    pattern.length = PatternBank::maxSteps;
    return pattern;
}

Pattern randomised (int length, const juce::StringArray& soundNames, juce::Random& random)
{
    Pattern pattern;
    pattern.length = std::clamp (length, 1, PatternBank::maxSteps);
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        const auto& feel = feelOf (soundNames[part]);
        auto& steps = pattern.parts[(size_t) part];
        for (int step = 0; step < pattern.length; ++step)
        {
            // Three draws a step whatever they decide, so that a part's choices
            // leave the next part's draws where they were.
            const auto plays = random.nextFloat() < feel.chance (step % 16);
            const auto accented = random.nextFloat() < (onBeat (step) ? feel.accentOnBeat : feel.accentOffBeat);
            const auto rolled = random.nextFloat() < feel.fill;
            if (! plays)
                continue;
            const auto bit = std::uint32_t (1) << step;
            steps.trigger |= bit;
            if (accented)
                steps.accent |= bit;
            if (rolled)
                steps.fill |= bit;
        }
    }
    return pattern;
}
}
