/*
 * Builds the kit bar's popup menus afresh on each showing and carries out the chosen item on the
 * processor. Choices come back in two ways: items with work of their own carry a callback made by
 * ifOpen, while a kit picked from a list comes back as an item id for kitMenuChosen or
 * morphKitChosen. Menus and choosers run asynchronously, so their callbacks test the safe pointer
 * to the window before they touch this object. The save prompt, the folder chooser and the export
 * box each have one owning pointer, so opening a new one replaces the last.
 */
#include "KitBarMenus.h"

#include "editor/PresetMenu.h"
#include "state/PresetFolder.h"

// The focused part stays a reference and the shown pattern a function, so both are read when an
// item runs, not when the window is built. The referenced int must outlive this object, and
// nothing here may call shownPattern: MainComponent's version reads a view it makes only later.
KitBarMenus::KitBarMenus (VelmorinAudioProcessor& p, juce::Component& windowToCover, velmorin::CCMapperUIManager& learning,
                          const int& focused, std::function<int()> shown)
    : processor (p), window (&windowToCover), midiLearnManager (learning), focusedPart (focused), shownPattern (std::move (shown))
{
}

// Passing the object to `work` as an argument lets the items' lambdas do without capturing `this`.
// The test protects `this` only while the object and its window are destroyed together; an
// instance that died earlier would leave a dangling pointer behind a test that still passes.
std::function<void()> KitBarMenus::ifOpen (std::function<void (KitBarMenus&)> work)
{
    // The host may close the window while a menu or chooser is open; these
    // menus go with it.
    return [safeWindow = window, this, work]
    {
        if (safeWindow != nullptr)
            work (*this);
    };
}

juce::PopupMenu KitBarMenus::createKitMenu()
{
    // The user kits are listed from the folder on each call, so a kit saved a moment ago is in the
    // next menu.
    return makePresetMenu (processor.factoryKits.names, PresetFolder::listUserKits(), processor.kitName, window->getLookAndFeel(),
                           "SAVE KIT AS...",
                           ifOpen ([] (KitBarMenus& m)
                           {
                               auto& p = m.processor;
                               // The prompt gets functions for the file path and for saving, so it
                               // needs to know nothing about kits. The saving lambda refers to the
                               // processor alone, not to this object.
                               m.showSavePrompt ({ "kit", p.kitName, p.factoryKits.names, &KitPresets::userKitFile,
                                                   [&p] (const juce::String& name) { return p.kits.saveUserKit (name); } });
                           }));
}

void KitBarMenus::kitMenuChosen (int itemId)
{
    // The user list is read again: what is on disk now decides.
    processor.kits.kitMenuResult (itemId);
}

void KitBarMenus::showKitMenu (juce::Component& target)
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (60).withMaximumNumColumns (4);
    // JUCE returns 0 when the menu is dismissed without a choice, so 0 must not reach
    // kitMenuChosen.
    createKitMenu().showMenuAsync (options, [safeWindow = window, this] (int result)
                                   {
                                       if (safeWindow != nullptr && result != 0)
                                           kitMenuChosen (result);
                                   });
}

juce::PopupMenu KitBarMenus::createMainMenu()
{
    // Wraps a BulkParameterActions method that takes no arguments as a guarded menu action. The
    // methods that need a part are wrapped by hand, as they must read focusedPart when the item is
    // chosen.
    const auto bulk = [this] (void (BulkParameterActions::*operation)())
    { return ifOpen ([operation] (KitBarMenus& m) { (m.processor.bulkActions.*operation)(); }); };

    juce::PopupMenu clear;
    clear.addItem ("CLEAR TRIGGER PROBABILITIES", bulk (&BulkParameterActions::clearTriggerProbabilities));
    clear.addItem ("CLEAR RANDOM RANGES FOR SELECTED PART",
                   ifOpen ([] (KitBarMenus& m) { m.processor.bulkActions.clearRandomRanges (m.focusedPart); }));
    clear.addItem ("CLEAR RANDOM RANGES FOR ALL PARTS", bulk (&BulkParameterActions::clearAllRandomRanges));

    juce::PopupMenu midiMap;
    midiMap.addItem ("CLEAR", ifOpen ([] (KitBarMenus& m) { m.processor.ccMapper.clearAll(); }));
    midiMap.addItem ("SAVE", ifOpen ([] (KitBarMenus& m) { m.midiLearnManager.saveMidiMap(); }));
    midiMap.addItem ("LOAD", ifOpen ([] (KitBarMenus& m) { m.midiLearnManager.loadMidiMap(); }));

    juce::PopupMenu menu;
    menu.addItem ("UNDO", ifOpen ([] (KitBarMenus& m) { m.processor.undoManager.undo(); }));
    menu.addItem ("REDO", ifOpen ([] (KitBarMenus& m) { m.processor.undoManager.redo(); }));
    menu.addSubMenu ("CLEAR", clear, true);
    menu.addItem ("CLONE SELECTED SOUND TO ALL",
                  ifOpen ([] (KitBarMenus& m) { m.processor.bulkActions.cloneSelectedSoundToAll (m.focusedPart); }));
    menu.addItem ("INITIALIZE PARAMETERS", bulk (&BulkParameterActions::initializeParameters));
    menu.addItem ("SAVE CURRENT STATE AS DEFAULT", ifOpen ([] (KitBarMenus& m) { m.processor.saveCurrentStateAsDefault(); }));
    menu.addItem ("NEW RANDOM SEED", ifOpen ([] (KitBarMenus& m) { m.processor.randomizer.newRandomSeed(); }));
    menu.addSubMenu ("MIDI MAP", midiMap, true);
    menu.addItem ("OPEN PRESETS DIRECTORY", ifOpen ([] (KitBarMenus&) { PresetFolder::root().revealToUser(); }));
    menu.addSeparator();
    // The tick is read while the menu is built, but the action inverts the setting as it stands
    // when the item is chosen.
    menu.addItem ("PLAY SOUNDS WHEN CHOSEN", true, processor.playsSoundsWhenChosen(),
                  ifOpen ([] (KitBarMenus& m) { m.processor.setPlaysSoundsWhenChosen (! m.processor.playsSoundsWhenChosen()); }));
    menu.addItem ("KITS LOAD PATTERNS", true, processor.kitsLoadPatterns(),
                  ifOpen ([] (KitBarMenus& m) { m.processor.setKitsLoadPatterns (! m.processor.kitsLoadPatterns()); }));
    // There are two waits here, first for the menu and then for the folder chooser. ifOpen guards
    // the first, and chooseFolder tests the window again for the second.
    menu.addItem ("EXPORT KIT AS SAMPLES...", ifOpen ([] (KitBarMenus& m)
                  { m.chooseFolder ("Export the kit into", [] (KitBarMenus& chosen, const juce::File& f) { chosen.exportKitTo (f); }); }));
    menu.addItem ("EXPORT SONG AS AUDIO...", ifOpen ([] (KitBarMenus& m)
                  {
                      // The seed is drawn only after a folder is picked, so each export gets a
                      // fresh one, while exportSongTo itself can repeat a given seed.
                      m.chooseFolder ("Export the song into", [] (KitBarMenus& chosen, const juce::File& f)
                                      { chosen.exportSongTo (f, juce::Random::getSystemRandom().nextInt64()); });
                  }));
    // A disabled row that only shows name and version. Its id can't be 0, which JUCE keeps for
    // "nothing chosen".
    menu.addItem (-10, (juce::String ("Velmorin") + " v " + JucePlugin_VersionString).toUpperCase(), false);
    return menu;
}

void KitBarMenus::showMainMenu (juce::Component& target)
{
    // No result callback is needed, because every item that can be chosen here carries its own
    // action.
    createMainMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (60));
}

juce::PopupMenu KitBarMenus::createMorphMenu()
{
    const auto action = [this] (void (SoundsBActions::*operation)())
    { return ifOpen ([operation] (KitBarMenus& m) { (m.processor.soundsBActions.*operation)(); }); };

    juce::PopupMenu kits;
    addPresetLists (kits, processor.factoryKits.names, PresetFolder::listUserKits(), {});

    juce::PopupMenu menu;
    menu.addItem ("COPY SOUNDS TO B", action (&SoundsBActions::copySoundsToB));
    // The ellipsis is given as UTF-8 bytes, and juce::String takes plain char text as ASCII only,
    // hence the explicit CharPointer_UTF8.
    menu.addSubMenu (juce::String (juce::CharPointer_UTF8 ("LOAD KIT AS B\xe2\x80\xa6")), kits);
    menu.addItem ("SWAP A AND B", action (&SoundsBActions::swap));
    // B = A: the morph then changes nothing.
    menu.addItem ("CLEAR B", action (&SoundsBActions::copySoundsToB));
    return menu;
}

// Ids count from 1 through the factory kits and then on through the user kits. With 10 factory
// kits and 3 user kits, 12 gives users[12 - 10 - 1], the second user kit; 14 is past the end and
// does nothing, as is an id below 1.
void KitBarMenus::morphKitChosen (int itemId)
{
    // The user list is read again, as the kit menu's is.
    const auto& factory = processor.factoryKits;
    auto& actions = processor.soundsBActions;
    if (itemId >= 1 && itemId <= factory.size())
        actions.loadKitAsB (*factory.getPreset (itemId - 1));
    else if (const auto users = PresetFolder::listUserKits(); itemId > factory.size() && itemId <= factory.size() + users.size())
        (void) actions.loadKitFileAsB (KitPresets::userKitFile (users[itemId - factory.size() - 1]));
}

void KitBarMenus::showMorphMenu (juce::Component& target)
{
    const auto options = juce::PopupMenu::Options().withTargetComponent (&target).withMinimumWidth (60).withMaximumNumColumns (4);
    createMorphMenu().showMenuAsync (options, [safeWindow = window, this] (int result)
                                     {
                                         if (safeWindow != nullptr && result != 0)
                                             morphKitChosen (result);
                                     });
}

void KitBarMenus::showSavePrompt (SavePrompt::Subject subject)
{
    savePrompt = std::make_unique<SavePrompt> (std::move (subject));
    savePrompt->showOver (*window);
}

void KitBarMenus::chooseFolder (const juce::String& title, std::function<void (KitBarMenus&, const juce::File&)> chosen)
{
    // The chooser must live until its asynchronous callback has run, so it is held in a member and
    // not in a local variable.
    folderChooser = std::make_unique<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [safeWindow = window, this, chosen] (const juce::FileChooser& chooser)
                                {
                                    // A cancelled chooser returns an empty File, which must not be
                                    // taken for a folder to export into.
                                    if (safeWindow != nullptr && chooser.getResult() != juce::File())
                                        chosen (*this, chooser.getResult());
                                });
}

void KitBarMenus::exportKitTo (const juce::File& parent)
{
    showExport (ExportProgress::kitExport (processor, parent));
}

void KitBarMenus::exportSongTo (const juce::File& folder, juce::int64 seed)
{
    // The pattern is asked for here, once the folder is known, so the export takes the one on show
    // at that moment.
    showExport (ExportProgress::songExport (processor, folder, shownPattern(), seed));
}

void KitBarMenus::showExport (ExportProgress::Job job)
{
    exportProgress = std::make_unique<ExportProgress> (std::move (job));
    exportProgress->showOver (*window);
}
