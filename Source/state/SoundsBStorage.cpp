/*
 * Converts sounds B to and from XML. Both readers first fill a complete set and then overwrite it
 * with what the document holds, so anything absent keeps its starting value: A's sound in read(),
 * the parameter defaults in fromKit(). Numbers pass through parseNumber() and then
 * asParameterHolds(), where read() drops those out of range and fromKit() clamps them. toXml()
 * writes plain values, the form that read() expects.
 */
#include "SoundsBStorage.h"

#include "KitPresets.h"
#include "engine/SoundMorph.h"

#include <cmath>
#include <map>
#include <optional>

namespace SoundsBStorage
{
namespace
{
const juce::String partTag { "PART" };

// Gives nothing for text that is no plain number. The character list turns away "nan", "inf" and
// "12 Hz", the last of which getDoubleValue() would read as 12.
std::optional<float> parseNumber (const juce::String& attribute)
{
    const auto text = attribute.trim();
    if (text.isEmpty() || text.length() > 40 || ! text.containsOnly ("0123456789+-.eE"))
        return std::nullopt;
    const auto value = text.getDoubleValue();
    // The permitted characters can still spell a number too large for a double, such as 1e999, so
    // the result is tested as well.
    return std::isfinite (value) ? std::optional<float> ((float) value) : std::nullopt;
}

enum class OutOfRange { drop, clamp };

// The value the parameter would hold if set to this plain value.
std::optional<float> asParameterHolds (juce::AudioProcessorValueTreeState& parameters, PartParam param, int part, float value,
                                       OutOfRange outOfRange)
{
    auto* parameter = parameters.getParameter (partParameterIdString (param, part));
    const auto& range = parameter->getNormalisableRange();
    // Both ends of the range are allowed. Written as a negation so that a NaN, which fails every
    // comparison, would be dropped too.
    if (outOfRange == OutOfRange::drop && ! (value >= range.start && value <= range.end))
        return std::nullopt;
    // Going to the 0 to 1 scale and back limits the value and snaps it to the range's steps. With
    // a range of 0 to 100, 120 comes out as 100 in clamp mode; in drop mode it has already been
    // turned away above.
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
}

// The part and parameter of each full ID of a value B holds.
const std::map<juce::String, std::pair<int, PartParam>>& morphedIds()
{
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe.
    // IDs of parameters B does not hold are left out, so looking one up fails just as an unknown
    // ID does.
    static const auto ids = []
    {
        std::map<juce::String, std::pair<int, PartParam>> map;
        for (int part = 0; part < numParts; ++part)
            for (int i = 0; i < numPartParameters; ++i)
                if (SoundMorph::isMorphed ((PartParam) i))
                    map[partParameterIdString ((PartParam) i, part)] = { part, (PartParam) i };
        return map;
    }();
    return ids;
}

// The match is exact, including case; -1 tells read() to skip the child.
int partOfPrefix (const juce::String& prefix)
{
    for (int part = 0; part < numParts; ++part)
        if (partPrefix (part) == prefix)
            return part;
    return -1;
}
} // namespace

std::unique_ptr<juce::XmlElement> toXml (const SoundsB::Set& b, const SoundsB::Set& a)
{
    std::unique_ptr<juce::XmlElement> element;
    for (int part = 0; part < numParts; ++part)
    {
        const auto& sound = b[(size_t) part];
        // A part that differs from A in its name alone gets no child, so read() will give it A's
        // name.
        if (sound.holdsSameSound (a[(size_t) part]))
            continue;

        // Created at the first part that differs, which keeps the result null when there is none.
        if (element == nullptr)
            element = std::make_unique<juce::XmlElement> (tag);

        auto* child = element->createNewChildElement (partTag);
        child->setAttribute ("part", partPrefix (part));
        child->setAttribute ("name", sound.name);
        for (int i = 0; i < numPartParameters; ++i)
            if (SoundMorph::isMorphed ((PartParam) i))
                child->setAttribute (partParameterSuffix ((PartParam) i), (double) sound.values[(size_t) i]);
    }
    return element;
}

SoundsB::Set read (const juce::XmlElement* element, const SoundsB::Set& a, juce::AudioProcessorValueTreeState& parameters)
{
    auto b = a;
    if (element == nullptr)
        return b;

    // Children apply in document order. If two name the same part, the later one overwrites just
    // the values it carries.
    for (const auto* child : element->getChildWithTagNameIterator (partTag))
    {
        const auto part = partOfPrefix (child->getStringAttribute ("part"));
        if (part < 0)
            continue;

        auto& sound = b[(size_t) part];
        // An attribute that is present but empty is taken as the name; only a missing one leaves
        // A's.
        if (child->hasAttribute ("name"))
            sound.name = child->getStringAttribute ("name");

        for (int i = 0; i < numPartParameters; ++i)
        {
            const auto param = (PartParam) i;
            if (! SoundMorph::isMorphed (param))
                continue;
            // A missing attribute arrives as an empty string, which parseNumber() rejects, so A's
            // value stays in place.
            if (const auto number = parseNumber (child->getStringAttribute (partParameterSuffix (param))))
                if (const auto value = asParameterHolds (parameters, param, part, *number, OutOfRange::drop))
                    sound.values[(size_t) i] = *value;
        }
    }
    return b;
}

SoundsB::Set fromKit (const juce::XmlElement& kit, juce::AudioProcessorValueTreeState& parameters)
{
    SoundsB::Set sounds;
    for (int part = 0; part < numParts; ++part)
    {
        auto& sound = sounds[(size_t) part];
        sound.name = kit.getStringAttribute (KitPresets::soundNameProperty (part), "Init");
        for (int i = 0; i < numPartParameters; ++i)
        {
            const auto param = (PartParam) i;
            if (SoundMorph::isMorphed (param))
            {
                auto* parameter = parameters.getParameter (partParameterIdString (param, part));
                // getDefaultValue() is on the 0 to 1 scale, while a set holds plain values.
                // Parameters B does not hold keep the 0 they were initialised with.
                sound.values[(size_t) i] = parameter->convertFrom0to1 (parameter->getDefaultValue());
            }
        }
    }

    // As a load clamps them.
    for (const auto* element : kit.getChildWithTagNameIterator ("PARAM"))
    {
        // Both the part and the parameter come from the full ID, so the order of the elements
        // matters only for duplicates, where the last usable value wins.
        const auto found = morphedIds().find (element->getStringAttribute ("id"));
        if (found == morphedIds().end())
            continue;
        const auto [part, param] = found->second;
        if (const auto number = parseNumber (element->getStringAttribute ("value")))
            if (const auto value = asParameterHolds (parameters, param, part, *number, OutOfRange::clamp))
                sounds[(size_t) part].values[(size_t) param] = *value;
    }
    return sounds;
}
}
