#include "PresetMenu.h"

void addPresetLists (juce::PopupMenu& menu, const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                     const juce::String& current)
{
    juce::PopupMenu factory, user;
    for (int i = 0; i < factoryNames.size(); ++i)
        factory.addItem (i + 1, factoryNames[i], true, factoryNames[i] == current);
    for (int i = 0; i < userNames.size(); ++i)
        user.addItem (factoryNames.size() + i + 1, userNames[i], true, userNames[i] == current);

    menu.addSubMenu ("FACTORY", factory, true);
    menu.addSubMenu ("USER", user, true);
}

juce::PopupMenu makePresetMenu (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                                const juce::String& current, juce::LookAndFeel& lookAndFeel,
                                const juce::String& saveAsText, std::function<void()> saveAs)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    addPresetLists (menu, factoryNames, userNames, current);
    menu.addSeparator();
    menu.addItem (saveAsText, std::move (saveAs));
    return menu;
}
