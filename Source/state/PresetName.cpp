#include "PresetName.h"
#include "Utf8.h"

namespace PresetName
{
namespace
{
const juce::String forbiddenCharacters { "/\\:*?\"<>|" };

bool isReservedOnWindows (const juce::String& name)
{
    // Windows also refuses these names with an extension ("NUL.txt").
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    return (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.length() == 4
           && stem.getLastCharacter() >= '1' && stem.getLastCharacter() <= '9';
}
}

juce::String problemWith (const juce::String& name, const juce::StringArray& factoryNames, const juce::String& kind)
{
    if (name.isEmpty())
        return "Enter a name.";
    // Text from a field is always well-formed, but the name becomes a file
    // name that the folder listings would leave out.
    if (! Utf8::isWellFormed (name))
        return "A name must be valid Unicode text.";
    if (name.length() > maxLength)
        return "A name has at most " + juce::String (maxLength) + " characters.";
    if (name.getNumBytesAsUTF8() > maxBytes)
        return "A name this long cannot be a file name.";
    if (name.containsAnyOf (forbiddenCharacters))
        return "A name cannot contain / \\ : * ? \" < > |";

    for (auto c : name)
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            return "A name cannot contain control characters.";

    if (name.startsWithChar ('.'))
        return "A name cannot start with a dot.";
    if (isReservedOnWindows (name))
        return "\"" + name + "\" is reserved on Windows.";
    if (factoryNames.contains (name, true))
        return "\"" + name + "\" is a factory " + kind + ".";
    return {};
}
}
