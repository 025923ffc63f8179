/*
 * Hands the files embedded in the binary to two preset managers, choosing between sounds and kits
 * by file extension. The resource list is scanned once per extension, and the matches are sorted
 * before they are added, because a preset's place in its manager is the index it is fetched by.
 */
#include "FactoryContent.h"

#include <FactoryContentData.h>

#include <algorithm>
#include <vector>

namespace
{
struct EmbeddedFile
{
    juce::String fileName;
    // Points at the embedded bytes themselves; nothing here owns or frees them.
    const char* data;
    int size;
};

// The generator names every file after its registration index ("062_KICK_Dust.vlms"),
// so sorting by file name restores the order whatever order the resource list has.
std::vector<EmbeddedFile> embeddedFilesWithExtension (const char* extension)
{
    std::vector<EmbeddedFile> files;

    for (int i = 0; i < FactoryContentData::namedResourceListSize; ++i)
    {
        const auto* resourceName = FactoryContentData::namedResourceList[i];
        const juce::String fileName (FactoryContentData::getNamedResourceOriginalFilename (resourceName));

        if (! fileName.endsWithIgnoreCase (extension))
            continue;

        int size = 0;
        const auto* data = FactoryContentData::getNamedResource (resourceName, size);
        files.push_back ({ fileName, data, size });
    }

    // This is a text comparison, so it follows the numbers only while they have equal width: "10_"
    // would sort before "9_", but "010_" sorts after "009_".
    std::sort (files.begin(), files.end(),
               [] (const EmbeddedFile& a, const EmbeddedFile& b) { return a.fileName < b.fileName; });
    return files;
}

void registerAll (nvks::FactoryPresetsManager& manager, const char* extension)
{
    for (const auto& file : embeddedFilesWithExtension (extension))
        manager.addPreset (juce::String::fromUTF8 (file.data, file.size));
}
} // namespace

void registerFactoryContent (nvks::FactoryPresetsManager& sounds, nvks::FactoryPresetsManager& kits)
{
    registerAll (sounds, ".vlms");
    registerAll (kits, ".vlp");
}
