#pragma once

#include "ParameterLayout.h"
#include "PartEngineSettings.h"

#include <cstdint>

// One part's values in engine units.
PartEngineSettings makePartEngineSettings (const PartValues& values) noexcept;

inline PartEngineSettings makePartEngineSettings (const PartValuePointers& values) noexcept
{
    return makePartEngineSettings (values.read());
}

// The morph between a part's sound A (its parameters) and its sound B.
namespace SoundMorph
{
    // Whether sound B holds the parameter: every value of a sound but Pan,
    // Trigger Probability, Random Velocity, Solo and Mute, which stay A's.
    bool isMorphed (PartParam) noexcept;

    // The values `amount` of the way from a to b (0 to 1): each continuous value
    // at that place of its normalised range, so that frequencies and times move
    // along their knobs' curves; each switch and choice b's from one half on.
    // A value B does not hold, or holds equal to A, is a's exactly; 0 gives a
    // and 1 gives b exactly.
    PartValues between (const PartValues& a, const PartValues& b, float amount) noexcept;
}

// One part as the engine plays it, brought up to date by the audio thread at
// the start of every block. The values at the knob are worked out again only
// when A, B or the knob moved; a hit with a morph of its own asks for the part
// at that morph from the same A and B.
class MorphedPart
{
public:
    MorphedPart();

    void update (const PartValues& a, const PartValues& b, float amount) noexcept;

    // At the knob.
    const PartValues& values() const noexcept { return atKnob; }
    const PartEngineSettings& settings() const noexcept { return knobSettings; }

    // At another morph (0 to 1).
    PartValues valuesAt (float amount) const noexcept;

    // Whether B differs from A in a value it holds: else every morph plays A.
    bool hasOwnB() const noexcept { return bDiffers; }

    // Changes whenever A or B changes, not when only the knob moves.
    std::uint32_t soundGeneration() const noexcept { return generation; }

private:
    PartValues a {}, b {}, normalisedA {}, normalisedB {}, atKnob {};
    float knob = 0.0f;
    bool bDiffers = false; // in a value B holds
    PartEngineSettings knobSettings;
    std::uint32_t generation = 0;
};
