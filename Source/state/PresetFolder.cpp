#include "PresetFolder.h"

#include <algorithm>

namespace PresetFolder
{
namespace
{
juce::StringArray naturallySorted (const juce::File& folder, const juce::String& pattern, bool withExtension)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern, juce::File::FollowSymlinks::no))
        names.add (withExtension ? file.getFileName() : file.getFileNameWithoutExtension());

    std::stable_sort (names.begin(), names.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b) < 0; });
    return names;
}
}

juce::File applicationDataFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE 7.0.5 reads XDG_CONFIG_HOME only from ~/.config/user-dirs.dirs; the
    // environment variable is where desktop users and sandboxes set it.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (configHome))
        return juce::File (configHome);
   #endif
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File root()
{
    return applicationDataFolder()
        .getChildFile ("Norvak_Sonics")
        .getChildFile ("Presets")
        .getChildFile ("Velmorin_1_3");
}

juce::File midiFolder() { return root().getChildFile ("MIDI"); }
juce::File soundsFolder() { return root().getChildFile ("Sounds"); }
juce::File userDefaultFile() { return root().getChildFile ("User_Default.vlp"); }

void createFolders()
{
    (void) root().createDirectory();
    (void) midiFolder().createDirectory();
}

juce::File fileNamed (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

juce::StringArray listNames (const juce::File& folder, const juce::String& pattern)
{
    return naturallySorted (folder, pattern, false);
}

juce::StringArray listFileNames (const juce::File& folder, const juce::String& pattern)
{
    return naturallySorted (folder, pattern, true);
}

juce::StringArray listUserKits()
{
    return listNames (root(), "*.vlp");
}
} // namespace PresetFolder
