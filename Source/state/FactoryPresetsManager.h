#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace nvks
{
// Owns preset documents embedded in the plug-in, in registration order, with
// the name each carries in its `nameAttribute`.
class FactoryPresetsManager
{
public:
    explicit FactoryPresetsManager (const juce::String& nameAttributeToUse) : nameAttribute (nameAttributeToUse) {}
    virtual ~FactoryPresetsManager() = default;

    // Parses the text and appends its root element; text that does not parse adds nothing.
    virtual void addPreset (const juce::String& xmlText);

    int size() const noexcept { return (int) presets.size(); }
    const juce::XmlElement* getPreset (int index) const noexcept;

    std::vector<std::unique_ptr<juce::XmlElement>> presets;
    juce::StringArray names;
    const juce::String nameAttribute;
};
} // namespace nvks
