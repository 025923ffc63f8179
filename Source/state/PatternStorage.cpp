/*
 * Converts the pattern bank, its chain and the sequencer settings to one XML element and back.
 * Writing leaves out whatever equals its default, and reading starts from the same defaults, so
 * the two must agree on them. Reading replaces every pattern and the chain, so those the element
 * lacks are reset, while a setting without an attribute keeps its current value. Bad entries are
 * skipped, clamped or defaulted one by one and do not stop the rest from loading.
 */
#include "PatternStorage.h"

#include "ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace PatternStorage
{
namespace
{
// Version 2 adds the values of steps and rows; it is written only when a
// pattern has one, so that everything else is written as before.
constexpr int plainVersion = 1, stepValuesVersion = 2;
// The two arrays run in parallel: the same index picks the attribute name and the flag, so their
// order must match.
const char* const flagNames[] { "trigger", "accent", "fill" };
constexpr PatternBank::Flag flags[] { PatternBank::Flag::trigger, PatternBank::Flag::accent, PatternBank::Flag::fill };

// The settings' attributes and their parameters.
struct Setting { const char* attribute; const char* parameterId; };
// Both directions walk this table, so a setting added here is written and read without further
// code.
constexpr Setting settings[] {
    { "rate", ParameterIds::stepRate },
    { "swing", ParameterIds::swing },
    { "fillRate", ParameterIds::fillRate },
    { "tempo", ParameterIds::tempo },
};

juce::String patternName (int pattern) { return juce::String::charToString ((juce::juce_wchar) ('A' + pattern)); }

// The inverse of patternName: "C" gives 2. A lower-case letter, a longer name or an empty one
// gives -1, which callers treat as no pattern.
int patternIndex (const juce::String& name)
{
    return name.length() == 1 && name[0] >= 'A' && name[0] < 'A' + PatternBank::numPatterns ? (int) (name[0] - 'A') : -1;
}

// At most eight hexadecimal digits; anything else reads as no steps.
std::uint32_t parseMask (const juce::String& text)
{
    // Eight digits are exactly 32 bits, so the cast below loses nothing.
    if (text.isEmpty() || text.length() > 8 || ! text.containsOnly ("0123456789abcdefABCDEF"))
        return 0;
    return (std::uint32_t) text.getHexValue64();
}

// A whole number written as text, or nothing.
std::optional<int> parseInt (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Nine characters keep the result within an int: 999999999 still fits, while ten digits might
    // not.
    if (trimmed.isEmpty() || trimmed.length() > 9 || ! trimmed.containsOnly ("-0123456789"))
        return std::nullopt;
    return trimmed.getIntValue();
}

// The values of a step that differ from the defaults, as attributes.
void writeValues (const StepValues& values, juce::XmlElement& element)
{
    const StepValues defaults;
    if (values.chance != defaults.chance)
        element.setAttribute ("chance", values.chance);
    if (values.condition != defaults.condition)
        element.setAttribute ("condition", values.condition.toText());
    if (values.velocity != defaults.velocity)
        element.setAttribute ("velocity", values.velocity);
    if (values.nudge != defaults.nudge)
        element.setAttribute ("nudge", values.nudge);
    if (values.morph != defaults.morph)
        element.setAttribute ("morph", values.morph);
}

// Each value on its own: one out of range is clamped, one that is not a
// value is left at its default.
StepValues readValues (const juce::XmlElement& element)
{
    StepValues values;
    // A missing attribute reads as empty text and so gives nothing, which lets value_or keep the
    // default. Clamping has to come before the narrowing casts below: 300 cast straight to
    // std::uint8_t would turn into 44.
    const auto number = [&element] (const char* name, int low, int high) -> std::optional<int>
    {
        if (const auto value = parseInt (element.getStringAttribute (name)))
            return std::clamp (*value, low, high);
        return std::nullopt;
    };
    values.chance = (std::uint8_t) number ("chance", StepValues::minChance, StepValues::maxChance).value_or (values.chance);
    values.condition = StepCondition::fromText (element.getStringAttribute ("condition")).value_or (values.condition);
    values.velocity = (std::uint8_t) number ("velocity", StepValues::minVelocity, StepValues::maxVelocity).value_or (values.velocity);
    values.nudge = (std::int8_t) number ("nudge", -StepValues::maxNudge, StepValues::maxNudge).value_or (values.nudge);
    values.morph = (std::int8_t) number ("morph", 0, StepValues::maxMorph).value_or (values.morph);
    return values;
}

const juce::String chainTag { "CHAIN" }, entryTag { "ENTRY" };

void writeChain (const PatternChain::Entries& chain, juce::XmlElement& element)
{
    // No CHAIN element stands for an empty chain, which is also what readChain returns when it
    // finds none.
    if (chain.size == 0)
        return;
    auto* chainElement = element.createNewChildElement (chainTag);
    for (const auto& entry : chain)
    {
        auto* entryElement = chainElement->createNewChildElement (entryTag);
        entryElement->setAttribute ("pattern", patternName (entry.pattern));
        entryElement->setAttribute ("passes", entry.passes);
    }
}

PatternChain::Entries readChain (const juce::XmlElement& element)
{
    PatternChain::Entries chain;
    if (const auto* chainElement = element.getChildByName (chainTag))
        for (const auto* entryElement : chainElement->getChildWithTagNameIterator (entryTag))
        {
            const auto pattern = patternIndex (entryElement->getStringAttribute ("pattern"));
            const auto passes = parseInt (entryElement->getStringAttribute ("passes"));
            // An entry without a known pattern or a readable pass count is dropped and the others
            // keep their order. A count of 0 is raised to 1.
            if (pattern >= 0 && passes)
                chain.add ({ pattern, std::clamp (*passes, 1, PatternChain::maxPasses) });
        }
    return chain;
}

void writeSetting (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    float normalised;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        // Choices are stored by their text, not their index, so reordering them keeps old
        // documents valid but renaming one does not: an unknown text leaves the parameter as it
        // is.
        const auto index = choice->choices.indexOf (text);
        if (index < 0)
            return;
        normalised = choice->convertTo0to1 ((float) index);
    }
    else
    {
        const auto value = text.getDoubleValue();
        // The text is checked as well as the number because getDoubleValue gives 0 for text
        // without a number, which would otherwise be written as a real value.
        if (! text.trim().containsOnly ("0123456789.-+eE") || text.trim().isEmpty() || ! std::isfinite (value))
            return;
        // Limited to the parameter's range while still a double, so that a huge value is cut to
        // the nearest end before it is narrowed to float and normalised.
        normalised = parameter.convertTo0to1 ((float) juce::jlimit ((double) parameter.getNormalisableRange().start,
                                                                      (double) parameter.getNormalisableRange().end, value));
    }
    // A setting that already has this value is not written, which spares the host a needless
    // change notification.
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}
}

std::unique_ptr<juce::XmlElement> toXml (const PatternBank& bank, juce::AudioProcessorValueTreeState& parameters)
{
    // The patterns are copied out first because the version, written on the root, depends on all
    // of them. Using the same copies below keeps the version in step with the steps written.
    std::array<PatternBank::Pattern, PatternBank::numPatterns> patterns;
    auto anyStepValues = false;
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        patterns[(size_t) pattern] = bank.get (pattern);
        anyStepValues = anyStepValues || patterns[(size_t) pattern].usesStepValues();
    }

    auto element = std::make_unique<juce::XmlElement> (tag);
    // The version is not consulted by read, which simply takes absent step values and row lengths
    // as defaults.
    element->setAttribute ("version", anyStepValues ? stepValuesVersion : plainVersion);
    for (const auto& setting : settings)
        if (auto* parameter = parameters.getParameter (setting.parameterId))
            element->setAttribute (setting.attribute, parameter->getCurrentValueAsText());

    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        const auto& steps = patterns[(size_t) pattern];
        if (steps == PatternBank::Pattern {})
            continue;

        auto* patternElement = element->createNewChildElement ("PATTERN");
        patternElement->setAttribute ("name", patternName (pattern));
        patternElement->setAttribute ("length", steps.length);
        for (int part = 0; part < PatternBank::numParts; ++part)
        {
            const auto& masks = steps.parts[(size_t) part];
            const auto& values = steps.values[(size_t) part];
            const auto rowLength = steps.rowLengths[(size_t) part];
            // A part is written if its masks, its step values or its row length differ from the
            // defaults, so values set on a step without a trigger survive too.
            if (masks == PatternBank::PartSteps {} && values == decltype (steps.values)::value_type {} && rowLength == 0)
                continue;
            auto* partElement = patternElement->createNewChildElement ("PART");
            partElement->setAttribute ("index", part);
            // Padded to the eight digits parseMask accepts at most: a mask of 0xf becomes
            // "0000000f".
            for (int f = 0; f < 3; ++f)
                partElement->setAttribute (flagNames[f], juce::String::toHexString ((juce::int64) masks[flags[f]]).paddedLeft ('0', 8));
            if (rowLength > 0)
                partElement->setAttribute ("length", rowLength);
            for (int s = 0; s < PatternBank::maxSteps; ++s)
            {
                // Only steps with values of their own get an element, hence the explicit index.
                if (values[(size_t) s] == StepValues {})
                    continue;
                auto* stepElement = partElement->createNewChildElement ("STEP");
                stepElement->setAttribute ("index", s);
                writeValues (values[(size_t) s], *stepElement);
            }
        }
    }
    writeChain (bank.chain.get(), *element);
    return element;
}

void read (const juce::XmlElement& element, PatternBank& bank, juce::AudioProcessorValueTreeState& parameters)
{
    // Everything is gathered here before the bank is touched, starting from default patterns.
    std::array<PatternBank::Pattern, PatternBank::numPatterns> patterns {};

    for (const auto* patternElement : element.getChildWithTagNameIterator ("PATTERN"))
    {
        const auto pattern = patternIndex (patternElement->getStringAttribute ("name"));
        if (pattern < 0)
            continue;

        // Elements that repeat a pattern name share this entry: the last length wins, and their
        // parts are merged.
        auto& steps = patterns[(size_t) pattern];
        // A missing or unreadable length becomes the default, while a number out of range is
        // clamped, so 0 becomes 1.
        steps.length = juce::jlimit (1, PatternBank::maxSteps,
                                     parseInt (patternElement->getStringAttribute ("length")).value_or (PatternBank::defaultLength));

        for (const auto* partElement : patternElement->getChildWithTagNameIterator ("PART"))
        {
            // A missing or unreadable index becomes -1 and fails the range check, so it cannot
            // land on part 0 by accident.
            const auto part = parseInt (partElement->getStringAttribute ("index")).value_or (-1);
            if (part < 0 || part >= PatternBank::numParts)
                continue;
            for (int f = 0; f < 3; ++f)
                steps.parts[(size_t) part][flags[f]] = parseMask (partElement->getStringAttribute (flagNames[f]));
            // Zero or less leaves the row length at its default instead of being clamped to 1,
            // matching toXml, which writes the attribute only above 0.
            if (const auto rowLength = parseInt (partElement->getStringAttribute ("length")); rowLength && *rowLength > 0)
                steps.rowLengths[(size_t) part] = std::min (*rowLength, PatternBank::maxSteps);

            for (const auto* stepElement : partElement->getChildWithTagNameIterator ("STEP"))
            {
                const auto s = parseInt (stepElement->getStringAttribute ("index")).value_or (-1);
                if (s >= 0 && s < PatternBank::maxSteps)
                    steps.values[(size_t) part][(size_t) s] = readValues (*stepElement);
            }
        }
    }

    // Every pattern is set, including those the element did not mention, so no steps of the
    // previous content remain.
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        bank.set (pattern, patterns[(size_t) pattern]);
    bank.chain.set (readChain (element));

    // The attribute is checked first so that an older or partial document leaves the setting
    // untouched.
    for (const auto& setting : settings)
        if (auto* parameter = parameters.getParameter (setting.parameterId); parameter != nullptr && element.hasAttribute (setting.attribute))
            writeSetting (*parameter, element.getStringAttribute (setting.attribute));
}
}
