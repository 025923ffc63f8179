#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The window's caption label: white, centred, 10-point text on nothing.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text);
