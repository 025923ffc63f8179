#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace nvks
{
// Owns embedded preset documents and their names, in registration order.
class FactoryPresetsManager
{
public:
    explicit FactoryPresetsManager (const juce::String& nameAttributeToUse) : nameAttribute (nameAttributeToUse) {}
    virtual ~FactoryPresetsManager() = default;

    // A text that does not parse adds nothing to either list.
    virtual void addPreset (const juce::String& xmlText)
    {
        if (auto xml = juce::parseXML (xmlText))
        {
            names.add (xml->getStringAttribute (nameAttribute));
            presets.push_back (std::move (xml));
        }
    }

    int size() const { return (int) presets.size(); }

    const juce::XmlElement* getPreset (int index) const
    {
        return juce::isPositiveAndBelow (index, size()) ? presets[(size_t) index].get() : nullptr;
    }

    std::vector<std::unique_ptr<juce::XmlElement>> presets;
    juce::StringArray names;
    const juce::String nameAttribute;
};
} // namespace nvks
