/*
 * Turns XML text or a file into a JUCE element tree through a chain of checks, each of which
 * refuses by returning null. parseFile only fetches the bytes; parse cuts them at the first zero
 * byte, tests size and UTF-8, walks the text with SimpleDocumentCheck and only then runs JUCE's
 * parser. The methods of the check share one cursor that moves forward, so each starts where the
 * previous one stopped. removeNonFiniteValues is a separate pass that callers run on a parsed
 * tree.
 */
#include "ExternalXml.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ExternalXml
{
namespace
{
// Accepts only the kind of document this system writes: an optional XML
// declaration, then elements with attributes, whitespace and comments, and no
// text, CDATA or processing instructions inside. JUCE 7.0.5's parser loops
// forever on some well-formed documents outside this subset (a processing
// instruction followed by text inside an element), and it accepts documents
// cut off inside a tag; neither gets past this check.
class SimpleDocumentCheck
{
public:
    SimpleDocumentCheck (const char* text, size_t length) : p (text), end (text + length) {}

    bool passes()
    {
        skipSpace();
        if (startsWith ("<?xml") && ! skipPast ("?>"))
            return false;

        // The cursor must end exactly at the end of the text, so a second root element or stray
        // characters after the first one refuse the document.
        return skipSpaceAndComments() && element (0) && skipSpaceAndComments() && p == end;
    }

private:
    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Bytes from 0x80 up count as letters, so names with multi-byte UTF-8 characters pass without
    // being decoded. The parameter is unsigned because std::isalpha is undefined for negative
    // values.
    static bool isNameStart (unsigned char c) { return std::isalpha (c) || c == '_' || c == ':' || c >= 0x80; }
    static bool isNameChar (unsigned char c) { return isNameStart (c) || std::isdigit (c) || c == '-' || c == '.'; }

    bool startsWith (const char* token) const
    {
        const auto n = std::strlen (token);
        // The remaining length is tested first, so memcmp does not read behind the end.
        return (size_t) (end - p) >= n && std::memcmp (p, token, n) == 0;
    }

    bool skipPast (const char* token)
    {
        const auto n = std::strlen (token);
        for (; (size_t) (end - p) >= n; ++p)
        {
            if (std::memcmp (p, token, n) == 0)
            {
                p += n;
                return true;
            }
        }
        return false;
    }

    void skipSpace()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    bool skipSpaceAndComments()
    {
        for (;;)
        {
            skipSpace();
            if (! startsWith ("<!--"))
                return true;
            p += 4;
            if (! skipPast ("-->"))
                return false;
        }
    }

    bool name (std::string_view& result)
    {
        const auto* start = p;
        if (p >= end || ! isNameStart ((unsigned char) *p))
            return false;
        while (p < end && isNameChar ((unsigned char) *p))
            ++p;
        result = std::string_view (start, (size_t) (p - start));
        return true;
    }

    bool attributeValue()
    {
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        // Either quote character may open a value, and the other one may then appear inside it. A
        // raw '<' refuses the value.
        const auto quote = *p++;
        while (p < end && *p != quote)
            if (*p++ == '<')
                return false;
        return p++ < end;
    }

    // Checks one element and everything inside it, calling itself for each child. The root has
    // depth 0, so depth 256 is still accepted and 257 refused, which bounds the recursion. On
    // success the cursor stands behind the element.
    bool element (int depth)
    {
        std::string_view tag, attribute, closing;
        if (depth > maximumNesting || p >= end || *p++ != '<' || ! name (tag))
            return false;

        for (;;)
        {
            // Remembered before the space is skipped, because an attribute needs space in front of
            // it: a="1"b="2" is refused, while "/>" and ">" may follow directly.
            const auto separated = p < end && isSpace (*p);
            skipSpace();
            if (p >= end)
                return false;
            if (*p == '/')
                return ++p < end && *p++ == '>';
            if (*p == '>')
            {
                ++p;
                break;
            }
            if (! separated || ! name (attribute))
                return false;
            skipSpace();
            if (p >= end || *p++ != '=')
                return false;
            skipSpace();
            if (! attributeValue())
                return false;
        }

        for (;;)
        {
            if (! skipSpaceAndComments() || p >= end)
                return false;

            if (startsWith ("</"))
            {
                p += 2;
                if (! name (closing) || closing != tag)
                    return false;
                skipSpace();
                return p < end && *p++ == '>';
            }

            // Comments are already skipped here, so "<!" can only open something unsupported such
            // as CDATA. A character other than '<' is text and is refused too.
            if (*p != '<' || p + 1 >= end || p[1] == '!' || p[1] == '?' || ! element (depth + 1))
                return false;
        }
    }

    const char* p;
    const char* const end;
};
}

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes)
{
    if (text == nullptr)
        return nullptr;

    const auto* end = static_cast<const char*> (std::memchr (text, 0, numBytes));
    const auto length = end != nullptr ? (size_t) (end - text) : numBytes;

    // The tests run from left to right and stop at the first failure, so the later ones see only
    // text of limited size. The limit also keeps the length within int for the cast below.
    if (length == 0 || length > maximumBytes
        || ! Utf8::isWellFormed (text, length)
        || ! SimpleDocumentCheck (text, length).passes())
        return nullptr;

    // The parser carries on after some errors; any error refuses the document here.
    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) length));
    auto xml = document.getDocumentElement();
    return document.getLastParseError().isEmpty() ? std::move (xml) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    // The size is tested before loading, so that an oversized file is not read into memory.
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
        // The characters are tested as well as the number, because a numeric conversion can stop
        // at the first character it does not understand. Text such as "12abc" or "nan" fails on
        // its letters; the finite test catches a number that overflowed.
        const auto looksNumeric = text.isNotEmpty() && text.containsOnly ("0123456789+-.eE");

        if (! looksNumeric || ! std::isfinite (value))
            param->removeAttribute ("value");
    }
}
} // namespace ExternalXml
