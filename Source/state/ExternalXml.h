#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Every XML document that comes from outside (host state, kit, sound and map
// files) is read through here. JUCE 7.0.5's XmlDocument can read past the end of
// its buffer or loop for minutes on invalid UTF-8, and it recurses once per
// nesting level, so text is checked before it is parsed.
namespace ExternalXml
{
    constexpr size_t maximumBytes = 16 * 1024 * 1024; // a full instrument state is about 40 KB
    constexpr int maximumNesting = 256;

    // Parses numBytes of text (up to the first zero byte); null when the text is
    // too large, not valid UTF-8, nested too deeply or not well-formed XML.
    std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes);

    // The same for the whole content of a file; null when it cannot be read.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

    // Removes every "value" attribute that is not a finite number from the PARAM
    // children, so that such a parameter is treated like one without a value.
    void removeNonFiniteValues (juce::XmlElement& tree);
}
