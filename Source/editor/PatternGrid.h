#pragma once

#include "editor/StepLanes.h"
#include "sequencer/PatternBank.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// The cells of the pattern view's shown page under their step numbers, in the
// lane shown: the pointer and the keys edit steps, their values and the
// length of each row. Column c of the page is at x = 48 c; the numbers take
// the first 18 pixels.
//
// Edits are whole patterns handed to the owner, made from the owner's pattern
// of the moment (which may be newer than the one shown).
class PatternGrid : public juce::Component
{
public:
    using Pattern = PatternBank::Pattern;
    using Flag = PatternBank::Flag;
    using Lane = StepLanes::Lane;
    static constexpr int stepsPerPage = 16, numParts = PatternBank::numParts;

    struct Owner
    {
        virtual ~Owner() = default;
        virtual Pattern currentPattern() const = 0;
        virtual void applyPattern (const Pattern&, bool newTransaction) = 0;
        virtual void pageTurned (int page) = 0;
        virtual void showStepMenu (int part, int step) = 0;
        virtual void showConditionMenu (int part, int step) = 0;
    };

    PatternGrid (Owner&, const std::array<juce::Colour, numParts>& partColours);

    static juce::Rectangle<int> cell (int part, int column);
    static juce::Rectangle<int> columnArea (int column);

    // What the grid shows; each repaints only when it changes.
    void show (const Pattern&);
    const Pattern& getShown() const noexcept { return shown; }
    void setPage (int);
    int getPage() const noexcept { return page; }
    int numPages() const noexcept;
    void setLane (Lane);
    Lane getLane() const noexcept { return lane; }
    // Where the sequencer plays: the pattern's step, and the steps since the
    // song start, from which a row of its own length finds its own place.
    struct Playhead
    {
        int step;
        juce::int64 songStep;
        bool operator== (const Playhead& other) const noexcept { return step == other.step && songStep == other.songStep; }
    };
    void showPlayhead (std::optional<Playhead>); // none while nothing plays

    // Edits of one step, as a click, a menu or a key makes them: a trigger
    // turned off empties the step, an accent or fill turned on also triggers it.
    bool flagIs (int part, int step, Flag) const;
    void setFlag (int part, int step, Flag, bool on, bool newTransaction);
    void toggleFlag (int part, int step, Flag);
    void setCondition (int part, int step, const StepCondition&);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaintCursor(); }
    void focusLost (FocusChangeType) override { repaintCursor(); }

private:
    struct Place { int part = 0, step = 0; };
    struct FlagDrag { int part, lastStep; Flag flag; bool on; };
    struct ValueDrag { int part, lastStep, startY, startValue, lastValue; bool changed; };
    struct LengthDrag { int part; bool changed; };

    std::optional<Place> cellAt (juce::Point<int>) const;
    std::optional<int> rowEndAt (juce::Point<int>) const; // the part whose row's end handle is there
    int stepUnder (int x) const;
    bool moveCursor (int part, int step);
    void repaintCursor();
    void repaintRow (int part, int column);
    void editStep (int part, int step, const std::function<void (Step&)>&, bool newTransaction);
    bool setRowLength (int part, int length, bool newTransaction); // whether it changed
    void dragValueTo (juce::Point<int>);
    bool changeValueByKey (int direction);
    int playheadColumn (int part) const; // -1 off the page; part -1 for the step numbers
    void paintColumn (juce::Graphics&, int column);

    Owner& owner;
    const std::array<juce::Colour, numParts> partColours;
    Pattern shown;
    int page = 0;
    Lane lane = Lane::trig;
    Place cursor;
    std::optional<Playhead> playhead;
    std::optional<FlagDrag> flagDrag;
    std::optional<ValueDrag> valueDrag;
    std::optional<LengthDrag> lengthDrag;
    const juce::Font numberFont { 10.0f }, valueFont { 10.0f };
};
