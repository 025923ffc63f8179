#include "PatternChain.h"

#include <algorithm>

namespace
{
std::uint16_t pack (PatternChain::Entry entry) noexcept
{
    return (std::uint16_t) (entry.pattern | (entry.passes - 1) << 8);
}

PatternChain::Entry unpack (std::uint16_t packed) noexcept
{
    return { packed & 0xff, (packed >> 8) + 1 };
}
}

bool PatternChain::Entries::add (Entry entry) noexcept
{
    if (size >= maxEntries)
        return false;
    entries[(size_t) size++] = { std::clamp (entry.pattern, 0, 11), std::clamp (entry.passes, 1, maxPasses) };
    return true;
}

juce::String PatternChain::Entries::toText() const
{
    juce::StringArray words;
    for (const auto& entry : *this)
        words.add (juce::String::charToString ((juce::juce_wchar) ('A' + entry.pattern))
                   + (entry.passes > 1 ? "*" + juce::String (entry.passes) : juce::String()));
    return words.joinIntoString (" ");
}

std::optional<PatternChain::Entries> PatternChain::Entries::fromText (const juce::String& text, juce::String& error)
{
    Entries chain;
    auto words = juce::StringArray::fromTokens (text, " \t\n,", "");
    words.removeEmptyStrings();
    if (words.isEmpty())
    {
        error = "a chain needs at least one entry";
        return std::nullopt;
    }
    for (const auto& word : words)
    {
        const auto letter = word.substring (0, 1).toUpperCase();
        const auto passesText = word.fromFirstOccurrenceOf ("*", false, false);
        const auto hasPasses = word.containsChar ('*');
        if (letter.isEmpty() || letter[0] < 'A' || letter[0] > 'L' || (hasPasses ? word[1] != '*' : word.length() != 1))
        {
            error = "\"" + word + "\" is not a pattern from A to L with its passes, as in A*4";
            return std::nullopt;
        }
        if (hasPasses && (passesText.isEmpty() || ! passesText.containsOnly ("0123456789") || passesText.length() > 2
                          || passesText.getIntValue() < 1 || passesText.getIntValue() > maxPasses))
        {
            error = "\"" + word + "\": passes must be a whole number from 1 to " + juce::String (maxPasses);
            return std::nullopt;
        }
        if (! chain.add ({ letter[0] - 'A', hasPasses ? passesText.getIntValue() : 1 }))
        {
            error = "a chain holds at most " + juce::String (maxEntries) + " entries";
            return std::nullopt;
        }
    }
    return chain;
}

void PatternChain::set (const Entries& chain) noexcept
{
    // Each entry is stored with release, so that a reader who sees any of
    // them sees the odd version before it too, and copies again.
    const auto was = version.load (std::memory_order_relaxed);
    version.store (was + 1, std::memory_order_relaxed);

    Entries clamped;
    for (const auto& entry : chain)
        clamped.add (entry);
    for (int i = 0; i < clamped.size; ++i)
        entries[(size_t) i].store (pack (clamped.entries[(size_t) i]), std::memory_order_release);
    size.store (clamped.size, std::memory_order_release);

    version.store (was + 2, std::memory_order_release);
}

bool PatternChain::tryCopy (Entries& copy, std::uint32_t& copiedVersion) const noexcept
{
    const auto before = version.load (std::memory_order_acquire);
    if ((before & 1) != 0)
        return false;

    Entries read;
    read.size = std::clamp (size.load (std::memory_order_acquire), 0, maxEntries);
    for (int i = 0; i < read.size; ++i)
        read.entries[(size_t) i] = unpack (entries[(size_t) i].load (std::memory_order_acquire));

    if (version.load (std::memory_order_acquire) != before)
        return false;
    copy = read;
    copiedVersion = before;
    return true;
}

PatternChain::Entries PatternChain::get() const noexcept
{
    Entries copy;
    std::uint32_t copied = 0;
    while (! tryCopy (copy, copied))
        std::this_thread::yield();
    return copy;
}

bool PatternChain::copyIfChanged (Entries& copy, std::uint32_t& copiedVersion) const noexcept
{
    return version.load (std::memory_order_relaxed) != copiedVersion && tryCopy (copy, copiedVersion);
}
