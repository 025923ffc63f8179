/*
 * Shows the processor's pattern chain as rows of tiles and turns clicks, drags and keys into edits
 * of it. The processor's chain is the one that counts: an edit copies it, changes the copy and
 * hands the whole copy to edit, which applies it through the undo manager and then calls refresh.
 * refresh takes the chain into shown, which painting, hit tests and keys read, and marks for
 * drawing what differs from the last look. An edit that moves the choice sets chosen before it
 * calls edit, because refresh limits chosen to the new size.
 */
#include "ChainView.h"

#include "editor/ChainEdit.h"
#include "sequencer/PatternMidiFile.h"

namespace
{
const juce::Colour background (0xff191919), tile (0xff2a2a2a), lit (0xff2660a4);

constexpr int rowHeight = 22, entriesTop = 30, tileWidth = 100, tileGap = 6, tilePitch = 26;
constexpr int passesPerDragStep = 8; // pixels up or down for a pass more or fewer

// The song's settings in the header row: each box with its caption before it.
struct Place
{
    const char* caption;
    juce::Rectangle<int> captionArea, box;
};
const Place switchPlace { "SWITCH", { 360, 0, 60, rowHeight }, { 424, 1, 52, 20 } };
const Place autoFillPlace { "AUTO FILL", { 480, 0, 72, rowHeight }, { 556, 1, 56, 20 } };
const Place selectPlace { "SELECT", { 616, 0, 52, rowHeight }, { 672, 1, 60, 20 } };
// Lies between CHAIN, which ends at 62, and ADD, which starts at 180, as resized places them.
const juce::Rectangle<int> barsArea { 68, 0, 108, rowHeight };

// Patterns count from 0, so 0 gives A and 2 gives C.
juce::String letter (int pattern) { return juce::String::charToString ((juce::juce_wchar) ('A' + pattern)); }
}

void ChainView::ParameterToggle::mouseDown (const juce::MouseEvent& e)
{
    // With Alt held the base class does not see the press, so asking for the menu does not toggle
    // the button.
    if (e.mods.isAltDown())
        velmorin::showLearnMenu (*this, *this);
    else
        juce::TextButton::mouseDown (e);
}

ChainView::ChainView (VelmorinAudioProcessor& p, ParameterAttachments& attachments, juce::ChangeListener* learnManager)
    : processor (p)
{
    setTitle ("Chain Entries");
    setWantsKeyboardFocus (true);
    // This obliges paint to fill the whole area, since what lies behind an opaque component is not
    // drawn.
    setOpaque (true);

    // The cast gives the list one element type, as chainButton is of a class derived from
    // TextButton.
    for (auto* button : { static_cast<juce::TextButton*> (&chainButton), &addButton, &clearButton, &followButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setColour (juce::TextButton::buttonOnColourId, lit);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (*button);
    }
    chainButton.setTitle ("Chain");
    chainButton.setClickingTogglesState (true);
    velmorin::bindMappable (*this, chainButton, attachments, ParameterIds::chain, learnManager);

    addButton.setTitle ("Add To Chain");
    addButton.onClick = [this]
    {
        // The callback is empty until the owner sets it; until then ADD does nothing.
        if (shownPattern != nullptr)
            append (shownPattern());
    };
    clearButton.setTitle ("Clear Chain");
    clearButton.onClick = [this] { edit ({}, true); };

    followButton.setTitle ("Follow");
    followButton.setClickingTogglesState (true);
    followButton.setToggleState (processor.followsChain(), juce::dontSendNotification);
    followButton.onClick = [this]
    {
        processor.setFollowsChain (followButton.getToggleState());
        followedEntry = -1; // takes up the playing entry at the next look
        followed.reset();
    };

    const std::pair<ValueBox*, const char*> boxes[] { { &switchBox, ParameterIds::patternSwitch },
                                                       { &autoFillBox, ParameterIds::autoFill },
                                                       { &selectBox, ParameterIds::patternSelect } };
    // Paired with boxes by index, so both lists must keep the same order.
    const char* const titles[] { "Switch", "Auto Fill", "Pattern Select" };
    for (size_t i = 0; i < std::size (boxes); ++i)
    {
        boxes[i].first->setTitle (titles[i]);
        velmorin::bindMappable (*this, *boxes[i].first, attachments, boxes[i].second, learnManager);
    }
    refresh();
}

juce::Rectangle<int> ChainView::entryArea (int entry)
{
    // Entry 9, for example, falls in column 1 of row 1, at x 106 and y 56. Entry -1 gives x -106,
    // wholly left of the view.
    return { (entry % columns) * (tileWidth + tileGap), entriesTop + (entry / columns) * tilePitch, tileWidth, rowHeight };
}

void ChainView::resized()
{
    chainButton.setBounds (0, 0, 62, rowHeight);
    addButton.setBounds (180, 0, 48, rowHeight);
    clearButton.setBounds (232, 0, 56, rowHeight);
    followButton.setBounds (292, 0, 62, rowHeight);
    switchBox.setBounds (switchPlace.box);
    autoFillBox.setBounds (autoFillPlace.box);
    selectBox.setBounds (selectPlace.box);
}

//==============================================================================
void ChainView::refresh()
{
    const auto& sequencer = processor.sequencer;
    const auto chain = processor.patterns.chain.get();
    const auto playing = sequencer.isPlaying() ? sequencer.getPlayingEntry() : -1;
    const auto pass = playing >= 0 ? sequencer.getPlayingPass() : -1;

    // FOLLOW takes up each entry as it begins.
    if (playing != followedEntry)
    {
        // Remembers the entry last looked at, so a pattern chosen by hand, which empties followed,
        // holds until another entry plays. A chain that stays on one entry is therefore not taken
        // up again at each round.
        followedEntry = playing;
        followed = playing >= 0 && followButton.getToggleState() ? std::optional<int> (sequencer.getPlayingPattern()) : std::nullopt;
    }

    if (chain != shown)
    {
        shown = chain;
        // The chain can shrink without an edit here, as by an undo. An empty chain gives -1,
        // nothing chosen.
        chosen = std::min (chosen, shown.size - 1);
        repaint();
    }
    else if (playing != shownEntry || pass != shownPass)
    {
        // The entry left and the one begun need drawing; when just the pass moves on, both are the
        // same tile.
        for (const auto entry : { shownEntry, playing })
            if (entry >= 0)
                repaint (entryArea (entry));
    }
    if (playing != shownEntry)
        repaint (barsArea);
    // Set last, since the comparisons and repaints above need the entry and pass that were on
    // show.
    shownEntry = playing;
    shownPass = pass;
}

juce::String ChainView::barsText() const
{
    if (shown.size == 0)
        return "NO CHAIN";
    const auto rate = processor.sequencerSettings().rateIndex;
    // Four quarters make a bar: 9 quarters read as 2.25 BARS, 8 as 2 BARS and 4 as 1 BAR.
    const auto bars = PatternMidiFile::chainQuarters (processor.patterns, shown, rate) / 4.0;
    const auto text = bars == std::floor (bars) ? juce::String ((int) bars) : juce::String (bars, 2);
    return text + (bars == 1.0 ? " BAR" : " BARS");
}

void ChainView::paint (juce::Graphics& g)
{
    g.fillAll (background);

    g.setColour (juce::Colours::white);
    g.setFont (captionFont);
    for (const auto* place : { &switchPlace, &autoFillPlace, &selectPlace })
        g.drawText (place->caption, place->captionArea, juce::Justification::centredRight, false);
    g.setFont (font);
    g.drawText (barsText(), barsArea, juce::Justification::centred, false);

    if (shown.size == 0)
    {
        g.setColour (juce::Colours::grey);
        g.drawText ("Shift-click a pattern button, or ADD, to chain patterns into a song.",
                    getLocalBounds().withTop (entriesTop).withHeight (40), juce::Justification::centred, false);
        return;
    }

    for (int entry = 0; entry < shown.size; ++entry)
    {
        const auto area = entryArea (entry);
        // refresh often marks a single tile, so the others can be passed over.
        if (! g.clipRegionIntersects (area))
            continue;
        const auto& e = shown.entries[(size_t) entry];
        const auto plays = entry == shownEntry;
        g.setColour (plays ? lit : tile);
        g.fillRoundedRectangle (area.toFloat(), 3.0f);
        if (entry == chosen)
        {
            g.setColour (juce::Colours::white);
            // The half pixel keeps the one-pixel outline inside the tile, so repainting entryArea
            // covers it too.
            g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 3.0f, 1.0f);
        }
        g.setColour (juce::Colours::white);
        g.setFont (font);
        const auto text = area.reduced (8, 0);
        // The multiplication sign is given as UTF-8 bytes and needs the explicit pointer type, as
        // a plain char literal is taken for ASCII.
        g.drawText (letter (e.pattern) + juce::String (juce::CharPointer_UTF8 (" \xc3\x97")) + juce::String (e.passes), text,
                    juce::Justification::centredLeft, false);
        if (plays)
            g.drawText (juce::String (shownPass + 1) + "/" + juce::String (e.passes), text, juce::Justification::centredRight, false);
    }
}

//==============================================================================
int ChainView::entryAt (juce::Point<int> point) const
{
    // Each tile is widened by half the gaps, 3 pixels sideways and 2 up and down, so neighbours
    // meet without overlapping and a drag finds no dead strip between them. Entry 0 answers for x
    // from -3 up to 103, where entry 1 begins.
    for (int entry = 0; entry < shown.size; ++entry)
        if (entryArea (entry).expanded (tileGap / 2, (tilePitch - rowHeight) / 2).contains (point))
            return entry;
    return -1;
}

void ChainView::edit (const PatternChain::Entries& chain, bool newTransaction)
{
    ChainEdit::apply (processor.undoManager, processor.patterns.chain, chain, newTransaction);
    // Brings shown up to date at once, so that the next mouse or key event does not work on the
    // old chain until the timer comes round.
    refresh();
}

void ChainView::append (int pattern)
{
    auto chain = processor.patterns.chain.get();
    // When add refuses the entry, neither the chain nor the choice changes and no undo step is
    // made.
    if (chain.add ({ pattern, 1 }))
    {
        chosen = chain.size - 1;
        edit (chain, true);
    }
}

void ChainView::choose (int entry)
{
    if (entry == chosen)
        return;
    // With nothing chosen, the area of entry -1 lies outside the view and its repaint has no
    // effect.
    for (const auto area : { entryArea (chosen), entryArea (entry) })
        repaint (area);
    chosen = entry;
}

void ChainView::setPasses (int entry, int passes, bool newTransaction)
{
    auto chain = processor.patterns.chain.get();
    // Checked against the processor's chain, which may have changed since shown was copied.
    if (entry < 0 || entry >= chain.size)
        return;
    // Going past either end leaves the chain as it is, and ChainEdit then records nothing.
    chain.entries[(size_t) entry].passes = juce::jlimit (1, PatternChain::maxPasses, passes);
    edit (chain, newTransaction);
}

void ChainView::remove (int entry)
{
    const auto chain = processor.patterns.chain.get();
    if (entry < 0 || entry >= chain.size)
        return;
    PatternChain::Entries rest;
    for (int i = 0; i < chain.size; ++i)
        if (i != entry)
            rest.add (chain.entries[(size_t) i]);
    // The entry that moves up into the gap becomes the chosen one. Removing the last of three
    // chooses entry 1; removing the only one gives -1.
    chosen = std::min (entry, rest.size - 1);
    edit (rest, true);
}

void ChainView::mouseDown (const juce::MouseEvent& e)
{
    const auto entry = entryAt (e.getPosition());
    drag = Drag::none;
    dragEntry = entry;
    if (entry >= 0 && e.mods.isAltDown())
    {
        remove (entry);
        // The rest of this press must not drag the entry that has moved into the removed one's
        // place.
        dragEntry = -1;
        return;
    }
    // A press beside the tiles passes -1 and so clears the choice.
    choose (entry);
    if (entry >= 0)
    {
        passesAtDragStart = shown.entries[(size_t) entry].passes;
        grabKeyboardFocus();
    }
}

void ChainView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragEntry < 0)
        return;
    const auto offset = e.getOffsetFromDragStart();
    // The first clear movement, 4 pixels mostly up or down or 25 sideways, settles what the drag
    // does until the next press.
    if (drag == Drag::none)
    {
        // Up and down are passes, sideways is the entry's place.
        if (std::abs (offset.y) >= passesPerDragStep / 2 && std::abs (offset.y) > std::abs (offset.x))
            drag = Drag::passes;
        else if (std::abs (offset.x) >= tileWidth / 4)
            drag = Drag::place;
        else
            return;
        // Opened once per drag; the edits that follow join this transaction, so one undo takes
        // back the whole drag.
        processor.undoManager.beginNewTransaction();
    }

    if (drag == Drag::passes)
    {
        // Counts from the passes at the press, since the offset is also measured from there.
        // Starting at 4, 20 pixels up is an offset of -20, which divides to -2 and gives 6 passes.
        setPasses (dragEntry, passesAtDragStart - offset.y / passesPerDragStep, false);
        return;
    }
    const auto target = entryAt (e.getPosition());
    if (target < 0 || target == dragEntry)
        return;
    auto chain = processor.patterns.chain.get();
    const auto moved = chain.entries[(size_t) dragEntry];
    const auto step = target > dragEntry ? 1 : -1;
    // Shifts the entries between the two places by one towards the gap. Moving B to the end of A B
    // C D gives A C D D, then A C D B once the moved entry is put back.
    for (auto i = dragEntry; i != target; i += step)
        chain.entries[(size_t) i] = chain.entries[(size_t) (i + step)];
    chain.entries[(size_t) target] = moved;
    // The drag goes on with the entry in its new place, so the next move is measured from there.
    chosen = dragEntry = target;
    edit (chain, false);
}

bool ChainView::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets the key go on to the parent components.
    if (chosen < 0 || chosen >= shown.size)
        return false;
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        setPasses (chosen, shown.entries[(size_t) chosen].passes + (code == juce::KeyPress::upKey ? 1 : -1), true);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        choose (juce::jlimit (0, shown.size - 1, chosen + (code == juce::KeyPress::rightKey ? 1 : -1)));
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        remove (chosen);
    else
        return false;
    return true;
}
