#include "PluginState.h"

#include "ChokeGroupValues.h"
#include "ExternalXml.h"
#include "KitPresets.h"
#include "PatternStorage.h"
#include "SoundsBStorage.h"

#include <cstring>

namespace PluginState
{
namespace
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!"

juce::XmlElement* addSingleAttributeElement (juce::XmlElement& parent, const juce::String& name, const juce::String& value)
{
    auto* element = parent.createNewChildElement (name);
    element->setAttribute (name, value);
    return element;
}

// Removes and returns the first child with this tag, if any.
std::unique_ptr<juce::XmlElement> takeChild (juce::XmlElement& document, const juce::String& tag)
{
    auto* child = document.getChildByName (tag);
    if (child == nullptr)
        return nullptr;

    document.removeChildElement (child, false);
    return std::unique_ptr<juce::XmlElement> (child);
}
}

std::unique_ptr<juce::XmlElement> createDocument (const juce::ValueTree& parameterTree, const Extras& extras)
{
    auto document = parameterTree.createXml();
    if (document == nullptr)
        return nullptr;

    addSingleAttributeElement (*document, "multiOutState", extras.multiOut ? "1" : "0");

    for (int part = 0; part < 12; ++part)
    {
        const auto key = KitPresets::soundNameProperty (part);
        addSingleAttributeElement (*document, key, extras.soundNames[part]);
    }

    if (extras.ccMap != nullptr)
        document->addChildElement (new juce::XmlElement (*extras.ccMap));

    addSingleAttributeElement (*document, "Preset_Name", extras.kitName);

    if (extras.patterns != nullptr)
        document->addChildElement (new juce::XmlElement (*extras.patterns));

    if (extras.soundsB != nullptr)
        document->addChildElement (new juce::XmlElement (*extras.soundsB));
    return document;
}

std::unique_ptr<juce::XmlElement> unwrapBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
        return nullptr;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    // A length larger than the data present: parse only the bytes that are there.
    const auto available = juce::jmin ((size_t) length, (size_t) sizeInBytes - 8);
    return ExternalXml::parse (bytes + 8, available);
}

Restored takeApart (juce::XmlElement& document)
{
    Restored restored;

    if (auto multiOut = takeChild (document, "multiOutState"))
        restored.multiOut = multiOut->getIntAttribute ("multiOutState") > 0;

    for (int part = 0; part < 12; ++part)
    {
        const auto key = KitPresets::soundNameProperty (part);
        if (auto name = takeChild (document, key))
            restored.soundNames[(size_t) part] = name->getStringAttribute (key);
    }

    restored.ccMap = takeChild (document, "Velmorin_MIDI_MAP");

    if (auto kitName = takeChild (document, "Preset_Name"))
        restored.kitName = kitName->getStringAttribute ("Preset_Name");

    restored.patterns = takeChild (document, PatternStorage::tag);
    restored.soundsB = takeChild (document, SoundsBStorage::tag);

    ExternalXml::removeNonFiniteValues (document);
    ChokeGroupValues::removeMalformed (document);
    restored.parameterTree = juce::ValueTree::fromXml (document);
    return restored;
}
}
