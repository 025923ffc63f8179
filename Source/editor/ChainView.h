#pragma once

#include "PluginProcessor.h"
#include "editor/ParameterAttachments.h"
#include "editor/ValueBox.h"

#include <optional>

// The kit's chain in the pattern view, in the grid's place: a row of the
// song's settings (CHAIN, bound to the Chain parameter; the bars it lasts;
// ADD and CLEAR; FOLLOW; SWITCH, AUTO FILL and SELECT), then every entry as
// its pattern's letter and passes ("A x4"). While the chain plays, its entry
// is lit with the pass that plays.
//
// An entry is chosen by a click; dragged up or down it plays more or fewer
// passes, dragged sideways it moves, an Alt-click removes it. The chosen one
// takes the keys: up and down for its passes, left and right to choose
// another, Delete to remove it. Every change is one step of the processor's
// undo history.
class ChainView : public juce::Component
{
public:
    ChainView (VelmorinAudioProcessor&, ParameterAttachments&, juce::ChangeListener* learnManager);

    // Called by the window's timer while the view shows, and also while it
    // does not: FOLLOW follows the chain either way.
    void refresh();

    void append (int pattern);
    // The pattern the grid shows, which ADD appends.
    std::function<int()> shownPattern;

    // The pattern the grid shows while FOLLOW follows the playing chain: the
    // playing entry's, until a pattern is chosen by hand; nothing otherwise.
    std::optional<int> getFollowedPattern() const noexcept { return followed; }
    void stopFollowingUntilTheNextEntry() noexcept { followed.reset(); }

    int getChosenEntry() const noexcept { return chosen; }

    // An entry's place, in the view's coordinates.
    static juce::Rectangle<int> entryArea (int entry);
    static constexpr int columns = 8;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    // CHAIN: bound to its parameter, learnable by Alt-click.
    struct ParameterToggle : juce::TextButton, velmorin::MIDITarget
    {
        using juce::TextButton::TextButton;
        void mouseDown (const juce::MouseEvent&) override;
    };

    void edit (const PatternChain::Entries&, bool newTransaction);
    void choose (int entry);
    void setPasses (int entry, int passes, bool newTransaction);
    void remove (int entry);
    int entryAt (juce::Point<int>) const;
    juce::String barsText() const;

    VelmorinAudioProcessor& processor;
    PatternChain::Entries shown;
    int shownEntry = -1, shownPass = -1; // lit while playing
    int chosen = -1;
    std::optional<int> followed;
    int followedEntry = -1;

    // A drag on an entry: its passes, or its place.
    enum class Drag { none, passes, place };
    Drag drag = Drag::none;
    int dragEntry = -1, passesAtDragStart = 1;

    ParameterToggle chainButton { "CHAIN" };
    juce::TextButton addButton { "ADD" }, clearButton { "CLEAR" }, followButton { "FOLLOW" };
    ValueBox switchBox, autoFillBox, selectBox;
    const juce::Font font { 12.0f }, captionFont { 10.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainView)
};
