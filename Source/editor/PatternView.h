#pragma once

#include "PluginProcessor.h"
#include "editor/DragOutSource.h"
#include "editor/MIDIMappableControls.h"
#include "editor/ParameterAttachments.h"
#include "gui/TwoWaySwitch.h"

#include <array>
#include <optional>

// The sequencer in the window, in place of the engine panel: the pattern
// buttons A to L and PLAY in the top row, a grid of the twelve parts by sixteen
// steps, and below it the pattern's length, the sequencer's parameters, the
// page of a long pattern, the MIDI handle (drag it out of the window to take
// the pattern into a DAW) and the EDIT menu.
//
// The pattern shown is the Pattern parameter's; every edit goes through the
// processor's undo manager. What the view shows (pattern, playhead, pattern
// buttons, names) is compared with the processor at each tick of the window's
// timer, and only what differs is repainted.
class PatternView : public juce::Component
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

    // The menus as they are shown: the EDIT menu and a cell's right-click menu.
    juce::PopupMenu createEditMenu();
    juce::PopupMenu createStepMenu (int part, int step);

    int getShownPattern() const noexcept;
    int getPage() const noexcept { return page; }

    // A step's cell on the shown page (0 to 15), in the view's coordinates.
    static juce::Rectangle<int> cellArea (int part, int shownStep) { return { 76 + 48 * shownStep, 56 + 19 * part, 44, 17 }; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    static constexpr int stepsPerPage = 16;

private:
    class Grid;
    class ValueBox;
    class MidiHandle;

    // A click anywhere in the view but on the grid takes the keys from the
    // grid, so that Space plays and stops again.
    struct KeysLeaveTheGrid final : juce::MouseListener
    {
        explicit KeysLeaveTheGrid (PatternView& v) : view (v) {}
        void mouseDown (const juce::MouseEvent&) override;
        PatternView& view;
    } keysLeaveTheGrid { *this };
    using Flag = PatternBank::Flag;

    // Sets one flag of a step as a click does: a trigger turned off empties
    // the step, an accent or fill turned on also triggers it.
    void setStep (int part, int step, Flag, bool on, bool newTransaction);
    bool stepIs (int part, int step, Flag flag) const;
    void toggleStep (int part, int step, Flag);
    void applyToPattern (const PatternBank::Pattern&, bool newTransaction = true);
    void setLengthFromBox();
    void choosePattern (int pattern);
    void setPage (int newPage);
    int numPages() const noexcept { return shown.length > stepsPerPage ? 2 : 1; }
    void showPatternIfChanged();
    void showPatternButtons();
    void showPlayButton();
    void showPlayhead();
    void showNames();
    void showEditMenu();
    void showStepMenu (int part, int step);
    static juce::Rectangle<int> nameArea (int part);

    VelmorinAudioProcessor& processor;
    const std::array<juce::Colour, numParts> partColours;
    const std::atomic<float>& patternParameter;
    juce::Random random;

    // What the grid shows now.
    int shownIndex = -1;
    PatternBank::Pattern shown;
    int page = 0;
    int playheadColumn = -1;
    struct Cursor { int part = 0, step = 0; } cursor;
    std::array<juce::String, numParts> shownNames;
    int focusedPart = 0;
    int ticks = 0; // for the blinking of a waiting pattern
    std::optional<PatternBank::Pattern> clipboard;

    std::array<juce::TextButton, PatternBank::numPatterns> patternButtons;
    juce::TextButton playButton { "PLAY" };
    std::unique_ptr<Grid> grid;
    std::unique_ptr<ValueBox> lengthBox;
    std::array<std::unique_ptr<ValueBox>, 4> sequencerBoxes; // STEP RATE, SWING, FILL RATE, TEMPO
    std::unique_ptr<MidiHandle> midiHandle;
    nvks::gui::TwoWaySwitch pageSwitch { "1-16", "17-32" };
    juce::TextButton editButton { "EDIT" };
    bool lengthDragging = false;
    const juce::Font nameFont { 11.0f }, captionFont { 10.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternView)
};
