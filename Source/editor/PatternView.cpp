/*
 * Copies the processor's patterns, sequencer state and sound names into child components, and
 * turns their callbacks into parameter changes or pattern edits that can be undone. Data flows by
 * polling: refresh() calls a chain of show methods that update what is displayed. They share
 * shownIndex, which showPatternIfChanged() sets from getShownPattern() and which currentPattern()
 * and applyPattern() then use as the slot to read and write. It has to be set before the first
 * edit, so the constructor ends with a refresh(). Choosing, editing and playing call their show
 * methods directly, without waiting for the next tick.
 */
#include "PatternView.h"

#include "editor/DraggedFiles.h"
#include "editor/PatternEdit.h"

namespace
{
const juce::Colour background (0xff191919);
const juce::Colour lit (0xff2660a4); // the toolkit's value colour

constexpr int gridX = 76, gridY = 38;

// A parameter change from a button of the view: one gesture, one undo step.
void setAsGesture (VelmorinAudioProcessor& processor, const char* id, float plainValue)
{
    // The id must name an existing parameter, since the pointer is used unchecked.
    auto* parameter = processor.parameters.getParameter (id);
    const auto value = parameter->convertTo0to1 (plainValue);
    // An unchanged value sends the host no gesture and begins no transaction, so clicking the
    // pattern already set leaves the undo grouping alone.
    if (parameter->getValue() == value)
        return;
    processor.undoManager.beginNewTransaction();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}
}

PatternView::PatternView (VelmorinAudioProcessor& p, const std::array<juce::Colour, numParts>& colours,
                          ParameterAttachments& attachments, juce::ChangeListener* learnManager)
    : processor (p),
      partColours (colours),
      patternParameter (*p.parameters.getRawParameterValue (ParameterIds::pattern)),
      fillButton (*p.parameters.getParameter (ParameterIds::fillSwitch), p.undoManager),
      grid (*this, colours),
      chainView (p, attachments, learnManager),
      row (*this, attachments, learnManager)
{
    // With a fixed seed RANDOMISE draws the same numbers on each run; without one, juce::Random
    // keeps its own random seed.
    if (const auto seed = p.getRandomSeed())
        random.setSeed (*seed);

    // The grid takes the keys only when clicked: a window that gains the focus,
    // or a click on a control of the view, would otherwise hand them to the
    // grid, whose Space toggles a step rather than playing and stopping.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // True includes nested children; without it a click on a button would not reach the listener.
    addMouseListener (&keysLeaveTheGrid, true);

    const auto setUp = [this] (juce::TextButton& button, const juce::String& title)
    {
        button.setTitle (title);
        button.setWantsKeyboardFocus (false);
        button.setColour (juce::TextButton::buttonOnColourId, lit);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (button);
    };
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        auto& button = patternButtons[(size_t) i];
        // 'A' + i is an int, which a juce::String would print as a number; the cast keeps it a
        // character, so i = 2 gives "C".
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + i));
        button.setButtonText (letter);
        setUp (button, "Pattern " + letter);
        button.onPatternClick = [this, i] (bool append) { append ? chainView.append (i) : choosePattern (i); };
    }
    setUp (playButton, "Play");
    playButton.onClick = [this] { playOrStop(); };
    setUp (songButton, "Show Chain");
    songButton.onClick = [this] { showChain (! showsChain()); };
    velmorin::bindMappable (*this, fillButton, attachments, ParameterIds::fillSwitch, learnManager);
    setUp (laneButton, "Lane");
    laneButton.setButtonText (StepLanes::nameOf (grid.getLane()));
    laneButton.onClick = [this]
    {
        createLaneMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&laneButton).withMinimumWidth (80));
    };
    addAndMakeVisible (grid);
    // Added hidden, so showsChain() starts false, in step with the visible grid and the unlit SONG
    // button.
    addChildComponent (chainView);
    chainView.shownPattern = [this] { return getShownPattern(); };

    row.onLengthChanged = [this] (int length, bool newTransaction) { setLength (length, newTransaction); };
    row.onPageChosen = [this] (int page) { setPage (page); };
    row.onEditClicked = [this] { showEditMenu(); };
    // Decided when the drag asks for the file: the whole song while the chain is visible,
    // otherwise the pattern on display.
    row.midiFileToDrag = [this] { return showsChain() ? DraggedFiles::writeSong (processor) : DraggedFiles::writePattern (processor, shownIndex); };

    // Promises that paint() covers every pixel, which its fillAll() does; nothing is drawn behind
    // the view.
    setOpaque (true);
    refresh();
}

PatternView::~PatternView()
{
    // The component holds a plain pointer to this member, which is destroyed before the Component
    // base.
    removeMouseListener (&keysLeaveTheGrid);
}

int PatternView::getShownPattern() const noexcept
{
    const auto chosen = juce::roundToInt (patternParameter.load (std::memory_order_relaxed));
    // A followed chain entry wins over the parameter: with the parameter at 4 and entry pattern 7
    // followed, the result is 7, and without following it is 4. The clamp keeps the result usable
    // as an array index.
    return juce::jlimit (0, PatternBank::numPatterns - 1, chainView.getFollowedPattern().value_or (chosen));
}

void PatternView::resized()
{
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        patternButtons[(size_t) i].setBounds (10 + 32 * i, 12, 28, 24);
    playButton.setBounds (396, 12, 54, 24);
    songButton.setBounds (456, 12, 56, 24);
    // Right of the window's SOUND | PATTERN switch, which stands in front of the view.
    fillButton.setBounds (706, 12, 50, 24);
    laneButton.setBounds (770, 12, 80, 24);
    // Columns are 48 apart and 44 wide, so sixteen need 48 * 15 + 44 = 764. The first row of cells
    // lies 18 below the top, at 38 + 18 = 56, and must stay level with nameArea() and cellArea().
    grid.setBounds (gridX, gridY, 48 * (stepsPerPage - 1) + 44, 18 + 19 * numParts - 2);
    // Starts at the left edge of the names, so the chain covers them as well as the grid.
    chainView.setBounds (6, gridY, 844, grid.getHeight());
    row.layOut();
}

juce::Rectangle<int> PatternView::nameArea (int part) { return { 6, 56 + 19 * part, 66, 17 }; }

void PatternView::paint (juce::Graphics& g)
{
    g.fillAll (background);

    g.setFont (nameFont);
    for (int part = 0; part < numParts; ++part)
    {
        const auto area = nameArea (part);
        // setFocusedPart() and showNames() invalidate single names, so a repaint usually needs few
        // of the rows.
        if (! g.clipRegionIntersects (area))
            continue;
        if (part == focusedPart)
        {
            g.setColour (background.withMultipliedBrightness (1.8f));
            g.fillRect (area);
        }
        g.setColour (partColours[(size_t) part]);
        g.drawFittedText (shownNames[(size_t) part], area.reduced (3, 0), juce::Justification::centredLeft, 1, 0.6f);
    }
    row.paintCaptions (g);
}

void PatternView::mouseDown (const juce::MouseEvent& e)
{
    // Names are 17 high at a pitch of 19, so a click in the gap between two rows picks no part.
    // The mark moves only when setFocusedPart() is called.
    for (int part = 0; part < numParts; ++part)
        if (nameArea (part).contains (e.getPosition()) && onPartNameClicked != nullptr)
            onPartNameClicked (part);
}

std::unique_ptr<juce::ComponentTraverser> PatternView::createKeyboardFocusTraverser()
{
    // Only the default component is withheld; moving from one component to the next stays with the
    // base class.
    struct NoDefault final : juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };
    return std::make_unique<NoDefault>();
}

void PatternView::KeysLeaveTheGrid::mouseDown (const juce::MouseEvent& e)
{
    auto& viewGrid = view.grid;
    // The listener hears the grid's own clicks too. They are excluded, or the grid would lose the
    // keys on the very click that gives them.
    if (e.eventComponent != &viewGrid && ! viewGrid.isParentOf (e.eventComponent) && viewGrid.hasKeyboardFocus (true))
        viewGrid.giveAwayKeyboardFocus();
}

void PatternView::setFocusedPart (int part)
{
    if (part == focusedPart)
        return;
    // The old name is invalidated before the index changes, the new one after, so the mark is
    // erased in one row and drawn in the other.
    repaint (nameArea (focusedPart));
    focusedPart = part;
    repaint (nameArea (focusedPart));
}

// Lane changes go through here to keep the button's text right; refresh() does not compare the
// lane.
void PatternView::showLane (StepLanes::Lane lane)
{
    grid.setLane (lane);
    laneButton.setButtonText (StepLanes::nameOf (lane));
}

//==============================================================================
void PatternView::refresh()
{
    ++ticks;
    // The chain comes first because getShownPattern() asks it for the followed pattern, and the
    // pattern comes before the buttons because they read shownIndex.
    chainView.refresh();
    showPatternIfChanged();
    showPatternButtons();
    showPlayButton();
    showPlayhead();
    showNames();
}

void PatternView::showPatternIfChanged()
{
    const auto index = getShownPattern();
    const auto pattern = processor.patterns.get (index);
    // The index is compared as well as the content: moving between two equal patterns must still
    // change shownIndex, or edits would go to the previous slot.
    if (index == shownIndex && pattern == grid.getShown())
        return;

    shownIndex = index;
    grid.show (pattern);
    row.showLength (pattern.length);
    // The page count is that of the pattern just given to the grid. Page 1 of a two-page pattern
    // falls back to page 0 when the new one has a single page.
    if (grid.getPage() >= grid.numPages())
        grid.setPage (0);
    row.showPages (grid.numPages(), grid.getPage());
}

void PatternView::showPatternButtons()
{
    // Lit: the pattern that plays (the shown one while nothing plays). A
    // pattern waiting for the playing one's end blinks.
    const auto& sequencer = processor.sequencer;
    const auto playing = sequencer.isPlaying() ? sequencer.getPlayingPattern() : shownIndex;
    // Four ticks on, four off: ticks 8 to 11 light the button, 12 to 15 leave it dark.
    const auto blinkOn = (ticks / 4) % 2 == 0;
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        patternButtons[(size_t) i].setToggleState (i == playing || (i == shownIndex && blinkOn), juce::dontSendNotification);
}

void PatternView::showPlayButton()
{
    // The same test as in playOrStop(), so the word on the button names the branch a click takes,
    // unless a host is followed.
    const auto running = processor.sequencer.isPlaying() || processor.sequencer.isFreeRunning();
    playButton.setButtonText (running ? "STOP" : "PLAY");
    playButton.setToggleState (running, juce::dontSendNotification);
}

void PatternView::showPlayhead()
{
    const auto& sequencer = processor.sequencer;
    grid.showPlayhead (sequencer.isPlaying() ? std::optional<PatternGrid::Playhead> ({ sequencer.getPlayingStep(), sequencer.getPlayingSongStep() })
                                             : std::nullopt);
}

void PatternView::showNames()
{
    for (int part = 0; part < numParts; ++part)
    {
        const auto& name = processor.soundNames[part];
        auto& shownName = shownNames[(size_t) part];
        // A part without a sound name shows its note name. The const reference keeps a temporary
        // alive until it has been compared and copied.
        const auto& wanted = name.isNotEmpty() ? name : partNoteName (part);
        if (shownName != wanted)
        {
            shownName = wanted;
            repaint (nameArea (part));
        }
    }
}

void PatternView::setPage (int newPage)
{
    grid.setPage (newPage);
    pageTurned (newPage);
}

// Reached from setPage() and from the grid as its owner; the playhead is updated at once for the
// new page.
void PatternView::pageTurned (int page)
{
    row.showPages (grid.numPages(), page);
    showPlayhead();
}

//==============================================================================
PatternBank::Pattern PatternView::currentPattern() const
{
    // Uses shownIndex, not getShownPattern(): if the chain has moved on since the last tick, an
    // edit still belongs to the pattern on display.
    return processor.patterns.get (shownIndex);
}

void PatternView::applyPattern (const PatternBank::Pattern& pattern, bool newTransaction)
{
    PatternEdit::apply (processor.undoManager, processor.patterns, shownIndex, pattern, newTransaction);
    showPatternIfChanged();
}

void PatternView::setLength (int length, bool newTransaction)
{
    // Works on a copy and changes only the length; steps beyond a shorter length are not cleared
    // here.
    auto pattern = currentPattern();
    pattern.length = length;
    applyPattern (pattern, newTransaction);
}

void PatternView::showChain (bool show)
{
    chainView.setVisible (show);
    grid.setVisible (! show);
    songButton.setToggleState (show, juce::dontSendNotification);
}

void PatternView::choosePattern (int pattern)
{
    // Must come first: while the chain is followed, getShownPattern() would return its entry and
    // the click would show nothing new.
    chainView.stopFollowingUntilTheNextEntry();
    setAsGesture (processor, ParameterIds::pattern, (float) pattern);
    showPatternIfChanged();
    showPatternButtons();
}

void PatternView::playOrStop()
{
    auto& sequencer = processor.sequencer;
    if (sequencer.isFollowingHost())
        return;

    if (sequencer.isPlaying() || sequencer.isFreeRunning())
    {
        // The sequencerOn parameter is left as it is; only the free run ends.
        processor.setFreeRunning (false);
    }
    else
    {
        // Switched on before the free run starts, and as a gesture, so the host sees the change.
        setAsGesture (processor, ParameterIds::sequencerOn, 1.0f);
        processor.setFreeRunning (true);
    }
    showPlayButton();
}
