#pragma once

#include "PluginProcessor.h"
#include "editor/CCMapperUIManager.h"
#include "editor/ExportProgress.h"
#include "editor/SavePrompt.h"

#include <functional>
#include <memory>

// The kit bar's menus and what their items do: the kit menu, the main menu
// and MORPH's menu, the name prompt of "SAVE KIT AS..." and the exports with
// their folder chooser and progress box, all shown over the window.
class KitBarMenus
{
public:
    // `focusedPart` and `shownPattern` say what the window shows when an item
    // is chosen.
    KitBarMenus (VelmorinAudioProcessor&, juce::Component& window, velmorin::CCMapperUIManager&, const int& focusedPart,
                 std::function<int()> shownPattern);

    // The menus as they are shown: built afresh each time.
    juce::PopupMenu createKitMenu();
    juce::PopupMenu createMainMenu();
    void kitMenuChosen (int itemId);
    // MORPH's menu; its kit lists are numbered as the kit menu's are, and
    // choosing one of them loads that kit as B.
    juce::PopupMenu createMorphMenu();
    void morphKitChosen (int itemId);

    void showKitMenu (juce::Component& target);
    void showMainMenu (juce::Component& target);
    void showMorphMenu (juce::Component& target);

    // One prompt at a time, over the whole window.
    void showSavePrompt (SavePrompt::Subject);
    SavePrompt* getSavePrompt() noexcept { return savePrompt.get(); }

    // The exports as their items run them once the folder chooser returns;
    // the song's with this seed.
    void exportKitTo (const juce::File& parent);
    void exportSongTo (const juce::File& folder, juce::int64 seed);
    ExportProgress* getExportProgress() noexcept { return exportProgress.get(); }

private:
    // Calls `work` if the window is still open when the item is chosen.
    std::function<void()> ifOpen (std::function<void (KitBarMenus&)> work);
    void chooseFolder (const juce::String& title, std::function<void (KitBarMenus&, const juce::File&)> chosen);
    void showExport (ExportProgress::Job);

    VelmorinAudioProcessor& processor;
    juce::Component::SafePointer<juce::Component> window;
    velmorin::CCMapperUIManager& midiLearnManager;
    const int& focusedPart;
    std::function<int()> shownPattern;

    std::unique_ptr<SavePrompt> savePrompt;
    std::unique_ptr<juce::FileChooser> folderChooser;
    std::unique_ptr<ExportProgress> exportProgress;

    JUCE_DECLARE_NON_COPYABLE (KitBarMenus)
};
