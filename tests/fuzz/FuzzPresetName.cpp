// Arbitrary bytes typed as the name of a kit to save. A name the save prompt
// accepts must make a file directly in the preset folder that can be created
// and is listed back under the same name.

#include "FuzzCommon.h"
#include "state/KitPresets.h"
#include "state/PresetFolder.h"
#include "state/PresetName.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto factoryNames = fuzzedProcessor().factoryKits.names;
    static const auto folder = [] { PresetFolder::root().createDirectory(); return PresetFolder::root(); }();

    // The field holds Unicode text: bytes that are not UTF-8 cannot be typed.
    const auto* text = reinterpret_cast<const char*> (data);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return 0;

    const auto name = juce::String::fromUTF8 (text, (int) size).trim();
    if (PresetName::problemWith (name, factoryNames, "kit").isNotEmpty())
        return 0;

    const auto file = KitPresets::userKitFile (name);
    if (file.getParentDirectory() != folder || ! file.create())
        __builtin_trap();
    const auto listed = PresetFolder::listNames (folder, "*.vlp");
    if (listed.size() != 1 || listed[0] != name)
        __builtin_trap();
    file.deleteFile();
    return 0;
}
