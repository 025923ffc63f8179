#pragma once

#include "PartEngineSettings.h"

namespace juce { class Random; }

// The amounts by which one hit moves the sixteen varied values of its part.
struct RandomOffsets
{
    float carrierFreq = 0.0f, modulatorFreq = 0.0f, carrierNote = 0.0f, modulatorNote = 0.0f,
          fmDepth = 0.0f, feedback = 0.0f, attack = 0.0f, release = 0.0f, attackCurve = 0.0f,
          releaseCurve = 0.0f, cutoff = 0.0f, resonance = 0.0f, filterModDepth = 0.0f,
          pitchDepth = 0.0f, pitchRelease = 0.0f, pitchCurve = 0.0f;
};

namespace TriggerVariation
{
    // Draws once: does this hit sound at all?
    bool drawTrigger (juce::Random& random, const PartEngineSettings& settings) noexcept;

    // Draws once: the factor (0 to 1) that scales this hit's amplitude.
    float drawVelocityScale (juce::Random& random, const PartEngineSettings& settings) noexcept;

    // Moves v towards hi (upward) or lo by a random fraction of the range's width
    // of the distance. Ranges of magnitude 0.01 or less draw nothing.
    float drawOffset (juce::Random& random, RandomRange range, float v, float lo, float hi) noexcept;

    // The sixteen offsets, drawn in a fixed order whatever the tuned mode, so
    // that the sequence of draws does not depend on it.
    RandomOffsets drawOffsets (juce::Random& random, const PartEngineSettings& settings) noexcept;
}
