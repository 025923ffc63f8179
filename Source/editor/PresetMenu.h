#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The lists of the kit and sound menus: a "FACTORY" and a "USER" submenu, item
// ids 1 to n for the factory names and n + 1 upward for the user's, each ticked
// when it is the current name (in both lists when both hold it).
void addPresetLists (juce::PopupMenu&, const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                     const juce::String& current);

// The kit and sound menus: the lists, then, after a separator, the item that
// saves under a new name (id 0, it runs `saveAs`).
juce::PopupMenu makePresetMenu (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                                const juce::String& current, juce::LookAndFeel& lookAndFeel,
                                const juce::String& saveAsText, std::function<void()> saveAs);
