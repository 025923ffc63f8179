/*
 * Parses preset documents and stores each root element together with its name, so that one index
 * serves both lists.
 */
#include "FactoryPresetsManager.h"

namespace nvks
{
void FactoryPresetsManager::addPreset (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    if (xml == nullptr)
        return;

    names.add (xml->getStringAttribute (nameAttribute));
    presets.push_back (std::move (xml));
}

// The manager keeps ownership; an index outside the list gives null.
const juce::XmlElement* FactoryPresetsManager::getPreset (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, size()) ? presets[(size_t) index].get() : nullptr;
}
} // namespace nvks
