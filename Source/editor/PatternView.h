#pragma once

#include "PluginProcessor.h"
#include "editor/ChainView.h"
#include "editor/FillButton.h"
#include "editor/MidiFileImport.h"
#include "editor/ParameterAttachments.h"
#include "editor/PatternButton.h"
#include "editor/PatternGrid.h"
#include "editor/SequencerRow.h"

#include <array>
#include <optional>

// The sequencer in the window, in place of the engine panel: the pattern
// buttons A to L, PLAY, SONG, FILL and the lane shown in the top row, the grid
// of the twelve parts by sixteen steps (or, with SONG, the chain in its
// place), and the row of the pattern's length and the sequencer's parameters
// below it.
//
// The pattern shown is the Pattern parameter's, or the playing chain entry's
// while FOLLOW follows it; a Shift-click on a pattern button appends the
// pattern to the chain. Every edit goes through the
// processor's undo manager. What the view shows (pattern, playhead, pattern
// buttons, names) is compared with the processor at each tick of the window's
// timer, and only what differs is repainted.
class PatternView : public juce::Component, public juce::FileDragAndDropTarget, private PatternGrid::Owner
{
public:
    PatternView (VelmorinAudioProcessor&, const std::array<juce::Colour, numParts>& partColours, ParameterAttachments&,
                 juce::ChangeListener* learnManager);
    ~PatternView() override;

    // Called by the window's timer while the view shows.
    void refresh();

    // What PLAY and STOP do: plays from the sequencer's own clock, or stops it.
    // Nothing while it follows a host's transport.
    void playOrStop();

    // The window's focused part, whose name is marked; a click on a name asks
    // the window to focus that part.
    void setFocusedPart (int part);
    std::function<void (int part)> onPartNameClicked;

    // The menus as they are shown: the EDIT menu, a cell's right-click menu,
    // a cell's menu in the CONDITION lane and the lanes' menu.
    juce::PopupMenu createEditMenu();
    juce::PopupMenu createStepMenu (int part, int step);
    juce::PopupMenu createConditionMenu (int part, int step);
    juce::PopupMenu createLaneMenu();

    int getShownPattern() const noexcept;
    bool showsChain() const noexcept { return chainView.isVisible(); }
    void showChain (bool);
    ChainView& getChainView() noexcept { return chainView; }
    int getPage() const noexcept { return grid.getPage(); }
    StepLanes::Lane getLane() const noexcept { return grid.getLane(); }
    void showLane (StepLanes::Lane);

    // A step's cell on the shown page (0 to 15), in the view's coordinates.
    static juce::Rectangle<int> cellArea (int part, int shownStep) { return { 76 + 48 * shownStep, 56 + 19 * part, 44, 17 }; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // A MIDI file dropped on the view goes into the shown pattern.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    MidiFileImport& getMidiImport() noexcept { return midiImport; }

    static constexpr int stepsPerPage = PatternGrid::stepsPerPage;

private:
    // A click anywhere in the view but on the grid takes the keys from the
    // grid, so that Space plays and stops again.
    struct KeysLeaveTheGrid final : juce::MouseListener
    {
        explicit KeysLeaveTheGrid (PatternView& v) : view (v) {}
        void mouseDown (const juce::MouseEvent&) override;
        PatternView& view;
    } keysLeaveTheGrid { *this };

    // What the grid asks of its owner.
    PatternBank::Pattern currentPattern() const override;
    void applyPattern (const PatternBank::Pattern&, bool newTransaction) override;
    void pageTurned (int page) override;
    void showStepMenu (int part, int step) override;
    void showConditionMenu (int part, int step) override;

    void setLength (int length, bool newTransaction);
    void choosePattern (int pattern);
    void setPage (int newPage);
    void showPatternIfChanged();
    void showPatternButtons();
    void showPlayButton();
    void showPlayhead();
    void showNames();
    void showEditMenu();
    void showMenuAtCell (juce::PopupMenu, int part, int step);
    static juce::Rectangle<int> nameArea (int part);

    VelmorinAudioProcessor& processor;
    const std::array<juce::Colour, numParts> partColours;
    const std::atomic<float>& patternParameter;
    juce::Random random;

    int shownIndex = -1;
    std::array<juce::String, numParts> shownNames;
    int focusedPart = 0;
    int ticks = 0; // for the blinking of a waiting pattern
    std::optional<PatternBank::Pattern> clipboard;

    std::array<PatternButton, PatternBank::numPatterns> patternButtons;
    juce::TextButton playButton { "PLAY" }, songButton { "SONG" };
    FillButton fillButton;
    juce::TextButton laneButton;
    PatternGrid grid;
    ChainView chainView;
    SequencerRow row;
    MidiFileImport midiImport { processor, *this };
    const juce::Font nameFont { 11.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternView)
};
