#pragma once

#include "PluginProcessor.h"
#include "editor/CCMapperUIManager.h"
#include "editor/GuiLayout.h"
#include "editor/KitBarMenus.h"
#include "editor/LogoComponent.h"
#include "editor/NSTransparentLook.h"
#include "editor/PadStrip.h"
#include "editor/PatternView.h"
#include "editor/ParameterAttachments.h"
#include "editor/SynthEngineComponent.h"
#include "gui/TwoWaySwitch.h"

#include <array>
#include <optional>

// Everything the window shows, always at its 860 x 630 layout size (the editor
// scales it): the engine panel of the focused part or the pattern view (the
// SOUND | PATTERN switch chooses), the twelve pad strips, the command row and
// the kit bar. A 60 ms timer keeps names, routing text, the strips' activity
// glow, the controls and the pattern view up to date; it changes, and so
// repaints, only what shows something else than before, so that an open window
// with nothing changing costs next to nothing.
class MainComponent : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Timer,
                      public juce::FileDragAndDropTarget
{
public:
    explicit MainComponent (VelmorinAudioProcessor&);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void parentHierarchyChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int, int) override { processor->kits.loadDroppedFiles (files); }

    // The kit bar's menus, as KitBarMenus shows and runs them.
    juce::PopupMenu createKitMenu() { return menus.createKitMenu(); }
    juce::PopupMenu createMainMenu() { return menus.createMainMenu(); }
    void kitMenuChosen (int itemId) { menus.kitMenuChosen (itemId); }
    juce::PopupMenu createMorphMenu() { return menus.createMorphMenu(); }
    void morphKitChosen (int itemId) { menus.morphKitChosen (itemId); }
    void showSavePrompt (SavePrompt::Subject subject) { menus.showSavePrompt (std::move (subject)); }
    SavePrompt* getSavePrompt() noexcept { return menus.getSavePrompt(); }
    void exportKitTo (const juce::File& parent) { menus.exportKitTo (parent); }
    void exportSongTo (const juce::File& folder, juce::int64 seed) { menus.exportSongTo (folder, seed); }
    ExportProgress* getExportProgress() noexcept { return menus.getExportProgress(); }

    int getFocusedPart() const noexcept { return focusedPart; }
    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    PatternView& getPatternView() noexcept { return *patternView; }
    bool showsPatterns() const noexcept { return patternsShown; }
    SynthEngineComponent* getPanel (int part);
    velmorin::CCMapperUIManager& getMidiLearnManager() noexcept { return midiLearnManager; }
    juce::Colour getPartColour (int part) const { return partColours[(size_t) part]; }

    static constexpr int timerPeriodMs = 60;

private:
    void buildStrip (int part);
    void focusPart (int part);
    void showPatterns (bool);
    void drawStrip (juce::Graphics&, juce::Rectangle<int> cell, int part);
    juce::uint8 glowOf (int part) const;
    void repaintStripIfGlowChanged (int part);

    VelmorinAudioProcessor* processor;
    velmorin::CCMapperUIManager midiLearnManager;
    int focusedPart = 0;
    juce::SharedResourcePointer<velmorin::NSTransparentLook> transparentLook;
    GuiLayout layout = GuiLayout::build();
    std::array<juce::Colour, numParts> partColours;
    // The glow alpha each strip shows; empty from the moment its strip is due
    // for a repaint, which takes the level of that moment.
    std::array<std::optional<juce::uint8>, numParts> paintedGlow;
    bool showsMultiOut = false;

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::array<std::unique_ptr<PadStrip>, numParts> strips;

    struct TopBar
    {
        juce::TextButton trig { "TRIG" }, param { "PARAM" }, sound { "SOUND" }, copy { "COPY" }, paste { "PASTE" },
            mute { "MUTE" }, solo { "SOLO" }, routing { "MAIN" };
        std::array<juce::TextButton*, GuiLayout::numCommandButtons> inLayoutOrder() noexcept
        {
            return { &trig, &param, &sound, &copy, &paste, &mute, &solo, &routing };
        }
    } topBar;

    struct GroupLabels
    {
        static constexpr float fontHeight = 13.0f;
        std::array<std::unique_ptr<juce::Label>, GuiLayout::numGroups> captions;
    } groupLabels;

    struct OutputAmp
    {
        juce::Colour textColour { 0xffffffff };
        std::unique_ptr<juce::Label> caption;
        nvks::gui::KnobControl slider;
    } outputAmp;

    struct PolyphonySelector
    {
        std::unique_ptr<juce::Label> caption;
        juce::ComboBox box;
    } polyphonySelector;

    struct KitNavigator
    {
        juce::TextButton kitNameButton;
        std::unique_ptr<nvks::gui::IconButtonControl> previousKit, nextKit;
    } kitNavigator;

    std::unique_ptr<nvks::gui::IconButtonControl> menuButton;

    struct MorphControls
    {
        std::unique_ptr<velmorin::NvksKnob> knob;
        juce::TextButton menuButton { "MORPH" };
    } morph;

    nvks::gui::TwoWaySwitch viewSwitch { "SOUND", "PATTERN" };
    bool patternsShown = false;
    // Made once the attachments exist, which must go before it.
    std::unique_ptr<PatternView> patternView;

    // The standalone app has no host to take the Space bar: there it plays
    // and stops the sequencer, unless a text field or the pattern grid, which
    // see the key first, use it.
    struct SpaceBarPlays : juce::KeyListener
    {
        explicit SpaceBarPlays (MainComponent& m) : main (m) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        MainComponent& main;
    } spaceBarPlays { *this };
    juce::Component::SafePointer<juce::Component> spaceBarWindow;

    ParameterAttachments attachments;
    std::unique_ptr<velmorin::LogoComponent> productLogo, makerLogo;
    // After everything its prompts and boxes lie over: they go first.
    KitBarMenus menus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
