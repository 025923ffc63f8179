#include "PresetFolder.h"

#include "Utf8.h"

#include <algorithm>
#include <filesystem>

namespace PresetFolder
{
namespace
{
juce::StringArray naturallySorted (const juce::File& folder, const juce::String& extension, bool withExtension)
{
    juce::StringArray names;
    for (const auto& name : fileNamesIn (folder))
        if (name.endsWithIgnoreCase (extension))
            names.add (withExtension ? name : name.upToLastOccurrenceOf (".", false, false));

    // Names equal in natural order (which ignores case) go in code-point order.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
               {
                   const auto natural = a.compareNatural (b);
                   return natural != 0 ? natural < 0 : a < b;
               });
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

juce::StringArray fileNamesIn (const juce::File& folder)
{
    // The framework's directory iterator builds its text from the raw entry,
    // so the entries are read here and only well-formed names go further.
    namespace fs = std::filesystem;
    juce::StringArray names;
    std::error_code error;
    for (fs::directory_iterator it (fs::path (folder.getFullPathName().toStdString()), error), end; ! error && it != end; it.increment (error))
    {
        std::error_code statError;
        if (it->is_directory (statError))
            continue;
        const auto bytes = it->path().filename().native();
        if (Utf8::isWellFormed (bytes.data(), bytes.size()))
            names.add (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
    }
    return names;
}

juce::StringArray listNames (const juce::File& folder, const juce::String& extension)
{
    return naturallySorted (folder, extension, false);
}

juce::StringArray listFileNames (const juce::File& folder, const juce::String& extension)
{
    return naturallySorted (folder, extension, true);
}

juce::StringArray listUserKits()
{
    return listNames (root(), ".vlp");
}
} // namespace PresetFolder
