/*
 * Turns a control's learn request into a change of the CC map, and moves the map to and from XML
 * files picked in dialogs. A request travels as flags on the target that sent the change message.
 * The dialogs run asynchronously: each callback hands its result to the method that does the file
 * work, which can also be called without a dialog.
 */
#include "CCMapperUIManager.h"

#include "state/ExternalXml.h"

namespace velmorin
{
namespace
{
juce::File startFolder() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }
}

CCMapperUIManager::CCMapperUIManager (CCMapper& m) : map (m) {}

CCMapperUIManager::~CCMapperUIManager() = default;

void CCMapperUIManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* target = dynamic_cast<MIDITarget*> (source);
    if (target == nullptr)
        return;

    // One request per message, an assignment first.
    if (target->assignRequested)
    {
        // Cleared before the map is called, so the request is already spent if that work brings
        // another message from this target.
        target->assignRequested = false;
        map.assignLastCC (target->paramID);
    }
    else if (target->clearRequested)
    {
        target->clearRequested = false;
        map.removeAssignment (target->paramID);
    }
}

void CCMapperUIManager::saveMidiMap()
{
    // launchAsync returns at once and the dialog needs its chooser alive until the callback, so a
    // member holds it.
    saveChooser = std::make_unique<juce::FileChooser> ("SAVE MIDI MAP", startFolder(), juce::String ("*") + fileExtension);
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& chooser) { saveMapTo (chooser.getResult()); });
}

void CCMapperUIManager::loadMidiMap()
{
    loadChooser = std::make_unique<juce::FileChooser> ("LOAD MIDI MAP", startFolder(), juce::String ("*") + fileExtension);
    loadChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { loadMapFrom (chooser.getResult()); });
}

// The extension is appended to the whole name: "live" is written as "live.mpcc" in the same
// folder, "live.v2" as "live.v2.mpcc".
void CCMapperUIManager::saveMapTo (juce::File file)
{
    if (file == juce::File())
        return;

    // A name typed without the extension gets it, so that the load dialog lists the file.
    if (! file.hasFileExtension (fileExtension))
        file = file.getSiblingFile (file.getFileName() + fileExtension);

    if (auto xml = map.createXml())
        (void) xml->writeTo (file);
}

void CCMapperUIManager::loadMapFrom (const juce::File& file)
{
    if (file == juce::File())
        return;

    // A file that yields no XML leaves the map as it is.
    if (auto xml = ExternalXml::parseFile (file))
        (void) map.loadFromXml (*xml);
}
}
