#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

// A kit's song: up to 64 entries, each a pattern (A to L) played a number of
// times in a row, one after the other and over again from the first.
//
// The window edits it while the audio thread plays it. Its entries are
// atomics behind a version that is odd while a change is being written: the
// audio thread takes a copy only when the version says the chain changed and
// no change was under way while it copied, and otherwise plays on with the
// copy it has. It never waits.
class PatternChain
{
public:
    static constexpr int maxEntries = 64;
    static constexpr int maxPasses = 16;

    struct Entry
    {
        int pattern = 0; // 0 to 11
        int passes = 1;  // 1 to 16

        bool operator== (const Entry& other) const noexcept { return pattern == other.pattern && passes == other.passes; }
        bool operator!= (const Entry& other) const noexcept { return ! (*this == other); }
    };

    // A plain copy of the chain.
    struct Entries
    {
        std::array<Entry, maxEntries> entries {};
        int size = 0;

        // Clamps the entry into range; false, adding nothing, when the chain is full.
        bool add (Entry) noexcept;
        // "A*4 B*2 A*3 C": each entry its pattern's letter and, unless it
        // plays once, its passes. Reading gives nothing, and says why, for
        // text that is not such a chain or holds more than 64 entries.
        juce::String toText() const;
        static std::optional<Entries> fromText (const juce::String&, juce::String& error);

        const Entry* begin() const noexcept { return entries.data(); }
        const Entry* end() const noexcept { return entries.data() + size; }
        bool operator== (const Entries& other) const noexcept { return std::equal (begin(), end(), other.begin(), other.end()); }
        bool operator!= (const Entries& other) const noexcept { return ! (*this == other); }
    };

    // Message thread: the only writer.
    void set (const Entries&) noexcept;
    void clear() noexcept { set ({}); }

    // Any thread but the audio thread (it may retry while a change is written).
    Entries get() const noexcept;

    // Audio thread: copies the chain into `copy` when it changed since
    // `version`, and updates `version`. False, changing neither, when it did
    // not change or a change is being written.
    bool copyIfChanged (Entries& copy, std::uint32_t& version) const noexcept;

private:
    bool tryCopy (Entries&, std::uint32_t& version) const noexcept;

    std::atomic<std::uint32_t> version { 0 };
    std::atomic<int> size { 0 };
    std::array<std::atomic<std::uint16_t>, maxEntries> entries {}; // pattern, then passes - 1 from bit 8
};
