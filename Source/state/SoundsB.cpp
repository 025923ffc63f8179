/*
 * Keeps two copies of sounds B: a plain one that get() hands out, and one of atomics that read()
 * loads without a lock. set() fills both from the same values and then raises the change count.
 * fromParameters() touches neither copy; its result becomes B only when it is passed to set().
 */
#include "SoundsB.h"

#include "engine/SoundMorph.h"

bool SoundsB::Part::holdsSameSound (const Part& other) const noexcept
{
    // The comparison is exact, without a tolerance, and skips the parameters B does not hold.
    for (int i = 0; i < numPartParameters; ++i)
        if (SoundMorph::isMorphed ((PartParam) i) && values[(size_t) i] != other.values[(size_t) i])
            return false;
    return true;
}

SoundsB::SoundsB()
{
    // Before C++20 a default-constructed atomic has no defined value, so a read() ahead of the
    // first set() relies on these stores.
    for (auto& part : published)
        for (auto& value : part)
            value.store (0.0f, std::memory_order_relaxed);
}

void SoundsB::set (const Set& sounds)
{
    current = sounds;
    for (size_t part = 0; part < current.size(); ++part)
    {
        auto& values = current[part].values;
        for (int i = 0; i < numPartParameters; ++i)
        {
            if (! SoundMorph::isMorphed ((PartParam) i))
                values[(size_t) i] = 0.0f;
            published[part][(size_t) i].store (values[(size_t) i], std::memory_order_relaxed);
        }
    }
    // The release pairs with the acquire in changeCount(): a thread that sees the new count also
    // sees the relaxed stores made before it. Counting first would break that.
    changes.fetch_add (1, std::memory_order_release);
}

PartValues SoundsB::read (int part) const noexcept
{
    PartValues values;
    const auto& source = published[(size_t) part];
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = source[i].load (std::memory_order_relaxed);
    return values;
}

SoundsB::Set SoundsB::fromParameters (juce::AudioProcessorValueTreeState& parameters, const juce::StringArray& soundNames)
{
    Set sounds;
    for (int part = 0; part < numParts; ++part)
    {
        auto& sound = sounds[(size_t) part];
        // Values B does not hold are still taken along here; they become 0 only in set().
        sound.values = lookUpPartValuePointers (parameters, part).read();
        sound.name = soundNames[part];
    }
    return sounds;
}
