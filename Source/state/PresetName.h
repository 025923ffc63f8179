#pragma once

#include <juce_core/juce_core.h>

// Names the user gives to saved kits and sounds. They become file names, so
// they must be valid on every system a kit may be shared with.
namespace PresetName
{
    constexpr int maxLength = 64;
    // File systems take 255 bytes of UTF-8 for a file name, and a save first
    // writes a temporary file whose name adds about twenty.
    constexpr size_t maxBytes = 200;

    // Why a name (already trimmed) cannot be used, or an empty string when it can.
    // `kind` is "kit" or "sound"; factory names are compared without case.
    juce::String problemWith (const juce::String& name, const juce::StringArray& factoryNames, const juce::String& kind);
}
