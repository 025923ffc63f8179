#pragma once

#include "editor/MIDIMappableControls.h"
#include "state/CCMapper.h"

namespace velmorin
{
// Connects the window's MIDI-mappable controls to the processor's CC map: a
// control's learn menu request arrives here as a change message. Also saves
// the map to a file and loads it back.
class CCMapperUIManager : public juce::ChangeListener
{
public:
    explicit CCMapperUIManager (CCMapper& map);
    ~CCMapperUIManager() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void saveMidiMap();
    void loadMidiMap();

    // The dialogs' work once they return, for the choosers above and for tests;
    // a non-file (cancelled dialog) changes nothing.
    void saveMapTo (juce::File file);
    void loadMapFrom (const juce::File& file);

    static constexpr const char* fileExtension = ".mpcc";

private:
    CCMapper& map;
    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<juce::FileChooser> loadChooser;

    JUCE_DECLARE_NON_COPYABLE (CCMapperUIManager)
};
}
