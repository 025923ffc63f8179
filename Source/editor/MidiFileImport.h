#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// "IMPORT MIDI..." of the EDIT menu, and a MIDI file dropped on the pattern
// view: the file read into the shown pattern as one undoable action, at the
// kit's step rate, swing and fill rate. What the import has to say (why a
// file gave nothing, what was left out) shows in a box over the window; a
// file that gives nothing leaves the pattern as it was.
class MidiFileImport
{
public:
    MidiFileImport (VelmorinAudioProcessor&, juce::Component& boxParent);

    static bool isMidiFile (const juce::String& path);

    // Whether the pattern took the file.
    bool importInto (int pattern, const juce::File&);
    // Asks for a file, then imports it.
    void chooseAndImport (int pattern);

    // What the last import said; empty when it had nothing to say.
    const juce::String& getLastMessage() const noexcept { return lastMessage; }

private:
    VelmorinAudioProcessor& processor;
    juce::Component& boxParent;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String lastMessage;
};
