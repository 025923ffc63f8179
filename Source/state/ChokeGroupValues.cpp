/*
 * Drops unusable choke group values from a parameter document before it is installed, so that each
 * counts as missing.
 */
#include "ChokeGroupValues.h"

#include "ParameterLayout.h"

#include <cmath>

namespace ChokeGroupValues
{
void removeMalformed (juce::XmlElement& tree)
{
    static const auto ids = []
    {
        juce::StringArray list;
        for (int part = 0; part < 12; ++part)
            list.add (chokeGroupParameterId (part));
        return list;
    }();

    for (auto* param : tree.getChildWithTagNameIterator ("PARAM"))
    {
        if (! param->hasAttribute ("value") || ! ids.contains (param->getStringAttribute ("id")))
            continue;

        const auto text = param->getStringAttribute ("value").trim();
        const auto value = text.getDoubleValue();
        // The character test is needed because getDoubleValue stops at the first character it
        // cannot read: "3x" would pass as 3. "2.0" is kept, "2.5" is not.
        const auto isGroup = text.isNotEmpty() && text.containsOnly ("0123456789.")
                             && value == std::floor (value) && value >= 0.0 && value <= maxChokeGroup;
        if (! isGroup)
            param->removeAttribute ("value");
    }
}
}
