#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// The host state document: the XML of the parameter tree (root "Velmorin"),
// then the elements "multiOutState", the twelve "<prefix>_Sound_Name", the MIDI
// CC map "Velmorin_MIDI_MAP", "Preset_Name", each carrying one attribute of
// its own name, the patterns "PATTERNS" and sounds B "SOUNDS_B" (only when B
// differs from A).
namespace PluginState
{
    struct Extras
    {
        bool multiOut = false;
        juce::StringArray soundNames;
        const juce::XmlElement* ccMap = nullptr;
        juce::String kitName;
        const juce::XmlElement* patterns = nullptr;
        const juce::XmlElement* soundsB = nullptr;
    };

    std::unique_ptr<juce::XmlElement> createDocument (const juce::ValueTree& parameterTree, const Extras& extras);

    // What a restored document holds; a member is empty when its element is missing.
    struct Restored
    {
        std::optional<bool> multiOut;
        std::array<std::optional<juce::String>, 12> soundNames;
        std::unique_ptr<juce::XmlElement> ccMap;
        std::optional<juce::String> kitName;
        std::unique_ptr<juce::XmlElement> patterns;
        std::unique_ptr<juce::XmlElement> soundsB;
        juce::ValueTree parameterTree; // root attributes and PARAM children only
    };

    // Unwraps the framework's binary XML blob ("VC2!", length, text). Null when
    // the blob is too short, carries another magic or length, or its text is not
    // a safe, well-formed document.
    std::unique_ptr<juce::XmlElement> unwrapBlob (const void* data, int sizeInBytes);

    // Takes the added elements out of the document and reads them.
    Restored takeApart (juce::XmlElement& document);
}
