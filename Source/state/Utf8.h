#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Bytes from outside (documents, file names) become framework text only when
// they are well-formed UTF-8. JUCE's own check lets overlong forms through,
// and its String then sizes and copies such bytes differently: its parser
// reads "\xc0\xbc" as '<', and a String built from a raw directory entry
// writes past the end of its buffer.
namespace Utf8
{
    // Unicode's table of well-formed byte sequences: no overlong forms, no
    // surrogates, nothing above U+10FFFF, no sequence cut at the end.
    bool isWellFormed (const char* bytes, size_t length) noexcept;

    // The same for the bytes a String holds: text the framework made from raw
    // bytes (a dropped file's path) keeps them as they were.
    bool isWellFormed (const juce::String& text) noexcept;
}
