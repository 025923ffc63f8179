// Two ways bytes become the name of a kit.
// Typed: bytes a text field can hold, as the name of a kit to save. A name the
// save prompt accepts must make a file directly in the preset folder that can
// be created and is listed back under the same name.
// Planted (input starting with a zero byte): the rest, split at '/', as raw
// file names put in the folders by another program. Listing takes exactly the
// well-formed ones and never makes text of the others.

#include "FuzzCommon.h"
#include "state/KitPresets.h"
#include "state/PresetFolder.h"
#include "state/PresetName.h"
#include "state/Utf8.h"

#include <cstring>
#include <fstream>

namespace
{
void typed (const char* text, size_t size)
{
    static const auto factoryNames = fuzzedProcessor().factoryKits.names;
    static const auto folder = [] { PresetFolder::root().createDirectory(); return PresetFolder::root(); }();

    if (! Utf8::isWellFormed (text, size))
        return;

    const auto name = juce::String::fromUTF8 (text, (int) size).trim();
    if (PresetName::problemWith (name, factoryNames, "kit").isNotEmpty())
        return;

    const auto file = KitPresets::userKitFile (name);
    if (file.getParentDirectory() != folder || ! file.create())
        __builtin_trap();
    const auto listed = PresetFolder::listNames (folder, ".vlp");
    if (listed.size() != 1 || listed[0] != name)
        __builtin_trap();
    file.deleteFile();
}

void planted (const char* bytes, size_t size)
{
    (void) fuzzedProcessor();
    const auto folder = PresetFolder::root().getFullPathName().toStdString() + "/planted";
    std::filesystem::create_directories (folder);

    std::set<std::string> good;
    for (size_t start = 0; start <= size;)
    {
        const auto* end = static_cast<const char*> (std::memchr (bytes + start, '/', size - start));
        const auto stop = end != nullptr ? (size_t) (end - bytes) : size;
        const std::string name (bytes + start, stop - start);
        start = stop + 1;
        if (name.empty() || name.find ('\0') != std::string::npos || name == "." || name == "..")
            continue;
        if (! std::ofstream (folder + "/" + name + ".vlp"))
            continue; // too long for the file system
        if (Utf8::isWellFormed (name.data(), name.size()))
            good.insert (name);
    }

    std::set<std::string> listed;
    for (const auto& name : PresetFolder::listNames (juce::File (folder), ".vlp"))
        listed.insert (name.toStdString());
    if (listed != good)
        __builtin_trap();
    std::filesystem::remove_all (folder);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (size > 0 && data[0] == 0)
        planted (text + 1, size - 1);
    else
        typed (text, size);
    return 0;
}
