#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The kit and sound menus: a "FACTORY" and a "USER" submenu, item ids 1 to n
// for the factory names and n + 1 upward for the user's, each ticked when it
// is the current name (in both lists when both hold it).
juce::PopupMenu makePresetMenu (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                                const juce::String& current, juce::LookAndFeel& lookAndFeel);
