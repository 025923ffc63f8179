#pragma once

#include "ParameterRandomizer.h"
#include "SoundsB.h"

// What the window does to sounds B, each one step of the undo history.
// Message thread only.
class SoundsBActions
{
public:
    SoundsBActions (juce::AudioProcessorValueTreeState& parameters, SoundsB& soundsB, juce::StringArray& soundNames,
                    ParameterRandomizer& randomizer, juce::UndoManager& undoManager);

    // B = A for every part: COPY SOUNDS TO B, and CLEAR B.
    void copySoundsToB();
    void copySoundToB (int part);

    // B = the kit's own sounds (its A); the kit's B, patterns and settings are
    // not used.
    void loadKitAsB (const juce::XmlElement& kit);
    juce::Result loadKitFileAsB (const juce::File& file);

    // The parameters and names take B's sounds, and B takes the old A's.
    void swap();

private:
    void setB (const SoundsB::Set& b, const juce::StringArray& names);

    juce::AudioProcessorValueTreeState& parameters;
    SoundsB& soundsB;
    juce::StringArray& soundNames;
    ParameterRandomizer& randomizer;
    juce::UndoManager& undoManager;
};
