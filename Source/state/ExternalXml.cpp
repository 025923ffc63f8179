#include "ExternalXml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace ExternalXml
{
namespace
{
// An upper bound of the element nesting: every "<name" opens, every "</" and
// "/>" closes. Comments or CDATA can only make it larger, never smaller.
bool nestingWithinLimit (const char* text, size_t length)
{
    int depth = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        const auto c = text[i], next = text[i + 1];

        if (c == '<' && (std::isalpha ((unsigned char) next) || next == '_'))
        {
            if (++depth > maximumNesting)
                return false;
        }
        else if ((c == '<' && next == '/') || (c == '/' && next == '>'))
        {
            depth = std::max (0, depth - 1);
        }
    }
    return true;
}
}

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes)
{
    if (text == nullptr)
        return nullptr;

    const auto* end = static_cast<const char*> (std::memchr (text, 0, numBytes));
    const auto length = end != nullptr ? (size_t) (end - text) : numBytes;

    if (length == 0 || length > maximumBytes
        || ! juce::CharPointer_UTF8::isValidString (text, (int) length)
        || ! nestingWithinLimit (text, length))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > (juce::int64) maximumBytes)
        return nullptr;

    juce::MemoryBlock content;
    if (! file.loadFileAsData (content))
        return nullptr;

    return parse (static_cast<const char*> (content.getData()), content.getSize());
}

void removeNonFiniteValues (juce::XmlElement& tree)
{
    for (auto* param : tree.getChildWithTagNameIterator ("PARAM"))
    {
        if (! param->hasAttribute ("value"))
            continue;

        const auto text = param->getStringAttribute ("value").trim();
        const auto value = text.getDoubleValue();
        const auto looksNumeric = text.isNotEmpty() && text.containsOnly ("0123456789+-.eE");

        if (! looksNumeric || ! std::isfinite (value))
            param->removeAttribute ("value");
    }
}
} // namespace ExternalXml
