#pragma once

#include "SoundsB.h"

// Sounds B in a kit file or the host state: a "SOUNDS_B" element with one
// "PART" child (attribute "part", the part's ID prefix) for each part whose B
// differs from its A, carrying "name" and every value B holds under its
// parameter's ID suffix. A part without a child holds A's sound.
namespace SoundsBStorage
{
    inline const juce::String tag { "SOUNDS_B" };

    // Null when every part's B holds its A's sound, so that such a kit is
    // written as before B existed.
    std::unique_ptr<juce::XmlElement> toXml (const SoundsB::Set& b, const SoundsB::Set& a);

    // B from an element (or none): a part, a value or a name that is missing,
    // unknown or malformed is A's; each value is taken as its parameter would
    // hold it.
    SoundsB::Set read (const juce::XmlElement* element, const SoundsB::Set& a, juce::AudioProcessorValueTreeState&);

    // A kit document's own sounds (its A) as they would sound loaded: values it
    // lacks take their defaults, names it lacks are "Init".
    SoundsB::Set fromKit (const juce::XmlElement& kit, juce::AudioProcessorValueTreeState&);
}
