#pragma once

#include "ParameterLayout.h"
#include "engine/PartEngineSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The second set of sounds that MORPH carries the kit to: for each part the
// values a sound holds (SoundMorph::isMorphed) and the sound's name. The
// message thread sets it; the audio thread reads each part's values once a
// block, value by value, so that a block may see a change half made and the
// next one sees it whole, as with any set of parameter changes.
class SoundsB
{
public:
    struct Part
    {
        PartValues values {}; // plain values; set() makes those B does not hold 0
        juce::String name;

        // Equal in every value B holds; names are not compared.
        bool holdsSameSound (const Part& other) const noexcept;
    };
    using Set = std::array<Part, numParts>;

    SoundsB();

    // Message thread.
    const Set& get() const noexcept { return current; }
    void set (const Set&);

    // Any thread: the part's values as last set.
    PartValues read (int part) const noexcept;

    // Any thread: counts the sets, each once its values can be read.
    std::uint32_t changeCount() const noexcept { return changes.load (std::memory_order_acquire); }

    // The sounds the parameters (A) hold now, with their names.
    static Set fromParameters (juce::AudioProcessorValueTreeState&, const juce::StringArray& soundNames);

private:
    Set current;
    std::array<std::array<std::atomic<float>, numPartParameters>, numParts> published;
    std::atomic<std::uint32_t> changes { 0 };
};
