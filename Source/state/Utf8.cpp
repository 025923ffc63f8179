/*
 * Walks the bytes one sequence at a time. The first byte fixes how many bytes follow and which
 * range the second may lie in, and the position then moves past the whole sequence. The first
 * mismatch ends the check; empty text passes.
 */
#include "Utf8.h"

#include <cstring>

namespace Utf8
{
bool isWellFormed (const char* bytes, size_t length) noexcept
{
    // Plain char may be signed, and bytes from 0x80 up would then be negative and fail the
    // comparisons below.
    const auto* text = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < length;)
    {
        const auto lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The allowed range of the second byte follows from the first; the
        // bytes after it are plain continuation bytes.
        int continuations = 0;
        unsigned char low = 0x80, high = 0xbf;
        // 0xc0 and 0xc1 could only start overlong forms, so they end in the last branch, as do
        // stray continuation bytes and anything above 0xf4.
        if (lead >= 0xc2 && lead <= 0xdf)      continuations = 1;
        else if (lead == 0xe0)                 { continuations = 2; low = 0xa0; }
        else if (lead == 0xed)                 { continuations = 2; high = 0x9f; } // no surrogates
        else if (lead >= 0xe1 && lead <= 0xef) continuations = 2;
        else if (lead == 0xf0)                 { continuations = 3; low = 0x90; }
        else if (lead == 0xf4)                 { continuations = 3; high = 0x8f; } // up to U+10FFFF
        else if (lead >= 0xf1 && lead <= 0xf3) continuations = 3;
        else                                   return false;

        // The length is tested first so that text[i + 1] is not read past the end. For 0xe2 0x82
        // at the very end, 2 bytes remain and 2 continuations are needed: 2 <= 2, so the sequence
        // is cut short.
        if (length - i <= (size_t) continuations || text[i + 1] < low || text[i + 1] > high)
            return false;
        for (int k = 2; k <= continuations; ++k)
            if ((text[i + (size_t) k] & 0xc0) != 0x80)
                return false;
        i += (size_t) continuations + 1;
    }
    return true;
}

bool isWellFormed (const juce::String& text) noexcept
{
    const auto* bytes = text.toRawUTF8();
    return isWellFormed (bytes, std::strlen (bytes));
}
}
