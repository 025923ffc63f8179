#include "PatternView.h"

#include "editor/DraggedFiles.h"
#include "editor/PatternEdit.h"
#include "sequencer/PatternTransforms.h"

namespace
{
const juce::Colour background (0xff191919);
const juce::Colour lit (0xff2660a4); // the toolkit's value colour
const juce::Colour emptyCell (0xff2a2a2a), emptyBeatCell (0xff333333);
const juce::Colour quietNumber (0xff808080);

constexpr int gridX = 76, gridY = 38, columnPitch = 48, rowPitch = 19, cellWidth = 44, cellHeight = 17, headerHeight = 18;

// The row under the grid: a caption and its value box.
struct Place
{
    const char* caption;
    juce::Rectangle<int> captionArea, box;
};
const Place lengthPlace { "LENGTH", { 10, 288, 52, 28 }, { 64, 292, 40, 20 } };
const Place sequencerPlaces[] { { "STEP RATE", { 116, 288, 70, 28 }, { 188, 292, 52, 20 } },
                                { "SWING", { 252, 288, 44, 28 }, { 298, 292, 58, 20 } },
                                { "FILL RATE", { 368, 288, 66, 28 }, { 436, 292, 36, 20 } },
                                { "TEMPO", { 484, 288, 48, 28 }, { 534, 292, 64, 20 } } };
const char* const sequencerBoxIds[] { ParameterIds::stepRate, ParameterIds::swing, ParameterIds::fillRate, ParameterIds::tempo };
const char* const sequencerBoxTitles[] { "Step Rate", "Swing", "Fill Rate", "Tempo" };

juce::Colour triggerColour (juce::Colour part) { return part.withMultipliedBrightness (0.7f); }
juce::Colour accentColour (juce::Colour part) { return part.withBrightness (1.0f); }

// A parameter change from a button of the view: one gesture, one undo step.
void setAsGesture (VelmorinAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    const auto value = parameter->convertTo0to1 (plainValue);
    if (parameter->getValue() == value)
        return;
    processor.undoManager.beginNewTransaction();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}
}

//==============================================================================
// A number in a dark box, dragged up and down like a knob (and mapped to a MIDI
// controller like one); a line under the number shows where it is in its range.
class PatternView::ValueBox : public velmorin::NvksKnob
{
public:
    ValueBox()
    {
        setPopupDisplayEnabled (false, false, nullptr);
        setWantsKeyboardFocus (false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds();
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (area.toFloat(), 3.0f);
        g.setColour (lit);
        const auto proportion = (float) valueToProportionOfLength (getValue());
        g.fillRect (3, area.getBottom() - 3, juce::roundToInt ((float) (area.getWidth() - 6) * proportion), 2);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (getTextFromValue (getValue()), area.withTrimmedBottom (2), juce::Justification::centred, false);
    }

private:
    const juce::Font font { 12.0f };
};

//==============================================================================
// "MIDI" in a box of the value boxes' kind, outlined as something to take hold
// of: dragged out of the window, it carries one pass of the shown pattern.
class PatternView::MidiHandle : public DragOutSource
{
public:
    MidiHandle()
    {
        setTitle ("Drag Pattern As MIDI");
        // Not the framework's dragging hand: on Linux it decodes that one from
        // a GIF, and its GIF decoder indexes out of bounds.
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (lit);
        g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("MIDI", getLocalBounds(), juce::Justification::centred, false);
    }

private:
    const juce::Font font { 10.0f };
};

//==============================================================================
// The cells of the shown page under their step numbers. Column c of the page
// is at x = 48 c; the numbers take the first 18 pixels.
class PatternView::Grid : public juce::Component
{
public:
    explicit Grid (PatternView& owner) : view (owner)
    {
        setTitle ("Pattern Grid");
        setWantsKeyboardFocus (true);
        setOpaque (true);
    }

    static juce::Rectangle<int> cell (int part, int column)
    {
        return { columnPitch * column, headerHeight + rowPitch * part, cellWidth, cellHeight };
    }
    static juce::Rectangle<int> columnArea (int column) { return { columnPitch * column, 0, cellWidth, headerHeight + rowPitch * numParts - 2 }; }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (background);
        g.setFont (numberFont);
        for (int column = 0; column < stepsPerPage; ++column)
            if (g.clipRegionIntersects (columnArea (column)))
                paintColumn (g, column);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        drag.reset();
        const auto hit = cellAt (e.getPosition());
        if (! hit.has_value())
            return;
        moveCursor (hit->part, hit->step);

        if (e.mods.isPopupMenu())
        {
            view.showStepMenu (hit->part, hit->step);
            return;
        }

        const auto flag = e.mods.isCtrlDown() || e.mods.isCommandDown() ? Flag::fill
                          : e.mods.isShiftDown()                         ? Flag::accent
                                                                         : Flag::trigger;
        const auto on = ! view.stepIs (hit->part, hit->step, flag);
        view.setStep (hit->part, hit->step, flag, on, true);
        drag = Drag { hit->part, hit->step, flag, on };
    }

    // Along the row of the click, every cell passed takes the click's new state,
    // in the same undo step.
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! drag.has_value())
            return;
        const auto step = view.page * stepsPerPage + juce::jlimit (0, stepsPerPage - 1, e.x / columnPitch);
        while (drag->lastStep != step)
        {
            drag->lastStep += step > drag->lastStep ? 1 : -1;
            view.setStep (drag->part, drag->lastStep, drag->flag, drag->on, false);
        }
    }

    void mouseUp (const juce::MouseEvent&) override { drag.reset(); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto& at = view.cursor;
        if (key.isKeyCode (juce::KeyPress::leftKey))
            return moveCursor (at.part, at.step - 1);
        if (key.isKeyCode (juce::KeyPress::rightKey))
            return moveCursor (at.part, at.step + 1);
        if (key.isKeyCode (juce::KeyPress::upKey))
            return moveCursor (at.part - 1, at.step);
        if (key.isKeyCode (juce::KeyPress::downKey))
            return moveCursor (at.part + 1, at.step);

        const auto mods = key.getModifiers();
        if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
            return false;

        const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
        const auto flag = key.isKeyCode (juce::KeyPress::spaceKey) ? std::optional<Flag> (Flag::trigger)
                          : letter == 'A'                          ? std::optional<Flag> (Flag::accent)
                          : letter == 'F'                          ? std::optional<Flag> (Flag::fill)
                                                                   : std::nullopt;
        if (! flag.has_value())
            return false;
        view.toggleStep (at.part, at.step, *flag);
        return true;
    }

    void focusGained (FocusChangeType) override { repaintCursor(); }
    void focusLost (FocusChangeType) override { repaintCursor(); }

private:
    struct Drag
    {
        int part, lastStep;
        Flag flag;
        bool on;
    };

    std::optional<Cursor> cellAt (juce::Point<int> point) const
    {
        const auto x = point.x, y = point.y - headerHeight;
        if (x < 0 || y < 0 || x % columnPitch >= cellWidth || y % rowPitch >= cellHeight)
            return std::nullopt;
        const auto column = x / columnPitch, part = y / rowPitch;
        if (column >= stepsPerPage || part >= numParts)
            return std::nullopt;
        return Cursor { part, view.page * stepsPerPage + column };
    }

    // Within the pattern's pages; a step on the other page turns it.
    bool moveCursor (int part, int step)
    {
        repaintCursor();
        view.cursor = { juce::jlimit (0, numParts - 1, part), juce::jlimit (0, view.numPages() * stepsPerPage - 1, step) };
        view.setPage (view.cursor.step / stepsPerPage);
        repaintCursor();
        return true;
    }

    void repaintCursor()
    {
        const auto column = view.cursor.step - view.page * stepsPerPage;
        if (column >= 0 && column < stepsPerPage)
            repaint (cell (view.cursor.part, column));
    }

    void paintColumn (juce::Graphics& g, int column)
    {
        const auto step = view.page * stepsPerPage + column;
        const auto& pattern = view.shown;
        const auto beyondLength = step >= pattern.length;
        const auto isPlayhead = column == view.playheadColumn;
        const auto isBeat = column % 4 == 0;

        const juce::Rectangle<int> number (columnPitch * column, 0, cellWidth, headerHeight - 3);
        if (isPlayhead)
        {
            g.setColour (lit);
            g.fillRect (number);
        }
        g.setColour ((isBeat || isPlayhead ? juce::Colours::white : quietNumber).withMultipliedAlpha (beyondLength ? 0.4f : 1.0f));
        g.drawText (juce::String (step + 1), number, juce::Justification::centred, false);
        if (isBeat)
            g.fillRect (number.getX(), number.getBottom(), cellWidth, 1);

        const auto bit = std::uint32_t (1) << step;
        for (int part = 0; part < numParts; ++part)
        {
            const auto area = cell (part, column);
            const auto& steps = pattern.parts[(size_t) part];
            const auto colour = view.partColours[(size_t) part];
            if ((steps.trigger & bit) != 0)
            {
                const auto accented = (steps.accent & bit) != 0;
                g.setColour (accented ? accentColour (colour) : triggerColour (colour));
                g.fillRect (area);
                if (accented)
                {
                    g.setColour (accentColour (colour).brighter (0.8f));
                    g.fillRect (area.withHeight (3));
                }
                if ((steps.fill & bit) != 0)
                    paintRollMark (g, area);
            }
            else
            {
                g.setColour (isBeat ? emptyBeatCell : emptyCell);
                g.fillRect (area);
            }

            if (isPlayhead)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 56));
                g.fillRect (area);
            }
            if (beyondLength)
            {
                g.setColour (background.withAlpha ((juce::uint8) 166));
                g.fillRect (area);
            }
        }

        if (view.cursor.step == step && hasKeyboardFocus (false))
        {
            g.setColour (juce::Colours::white);
            g.drawRect (cell (view.cursor.part, column), 2);
        }
    }

    // Three strokes across the middle of the cell: the step rolls.
    static void paintRollMark (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 150));
        for (int i = -1; i <= 1; ++i)
            g.fillRect (area.getCentreX() - 1 + 5 * i, area.getY() + 5, 2, area.getHeight() - 8);
    }

    PatternView& view;
    std::optional<Drag> drag;
    const juce::Font numberFont { 10.0f };
};

//==============================================================================
PatternView::PatternView (VelmorinAudioProcessor& p, const std::array<juce::Colour, numParts>& colours,
                          ParameterAttachments& attachments, juce::ChangeListener* learnManager)
    : processor (p),
      partColours (colours),
      patternParameter (*p.parameters.getRawParameterValue (ParameterIds::pattern)),
      grid (std::make_unique<Grid> (*this)),
      lengthBox (std::make_unique<ValueBox>()),
      midiHandle (std::make_unique<MidiHandle>())
{
    if (const auto seed = p.getRandomSeed())
        random.setSeed (*seed);

    // The grid takes the keys only when clicked: a window that gains the focus,
    // or a click on a control of the view, would otherwise hand them to the
    // grid, whose Space toggles a step rather than playing and stopping.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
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
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + i));
        button.setButtonText (letter);
        setUp (button, "Pattern " + letter);
        button.onClick = [this, i] { choosePattern (i); };
    }
    setUp (playButton, "Play");
    playButton.onClick = [this] { playOrStop(); };
    addAndMakeVisible (*grid);

    lengthBox->setTitle ("Pattern Length");
    lengthBox->setRange (1.0, PatternBank::maxSteps, 1.0);
    lengthBox->setDoubleClickReturnValue (true, PatternBank::defaultLength);
    lengthBox->onDragStart = [this] { lengthDragging = true; processor.undoManager.beginNewTransaction(); };
    lengthBox->onDragEnd = [this] { lengthDragging = false; };
    lengthBox->onValueChange = [this] { setLengthFromBox(); };
    addAndMakeVisible (*lengthBox);

    for (size_t i = 0; i < sequencerBoxes.size(); ++i)
    {
        auto& box = sequencerBoxes[i] = std::make_unique<ValueBox>();
        box->setTitle (sequencerBoxTitles[i]);
        velmorin::bindMappable (*this, *box, attachments, sequencerBoxIds[i], learnManager);
    }
    sequencerBoxes[1]->setTextValueSuffix (" %");

    midiHandle->fileToDrag = [this] { return DraggedFiles::writePattern (processor, shownIndex); };
    addAndMakeVisible (*midiHandle);

    pageSwitch.half (0).setTitle ("Steps 1 To 16");
    pageSwitch.half (1).setTitle ("Steps 17 To 32");
    pageSwitch.onChange = [this] (int index) { setPage (index); };
    addAndMakeVisible (pageSwitch);
    setUp (editButton, "Pattern Edit Menu");
    editButton.onClick = [this] { showEditMenu(); };

    setOpaque (true);
    refresh();
}

PatternView::~PatternView()
{
    removeMouseListener (&keysLeaveTheGrid);
}

int PatternView::getShownPattern() const noexcept
{
    return juce::jlimit (0, PatternBank::numPatterns - 1, juce::roundToInt (patternParameter.load (std::memory_order_relaxed)));
}

void PatternView::resized()
{
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        patternButtons[(size_t) i].setBounds (10 + 34 * i, 12, 30, 24);
    playButton.setBounds (430, 12, 70, 24);
    grid->setBounds (gridX, gridY, columnPitch * (stepsPerPage - 1) + cellWidth, headerHeight + rowPitch * numParts - 2);

    lengthBox->setBounds (lengthPlace.box);
    for (size_t i = 0; i < sequencerBoxes.size(); ++i)
        sequencerBoxes[i]->setBounds (sequencerPlaces[i].box);
    midiHandle->setBounds (605, 292, 28, 20);
    pageSwitch.setBounds (640, 290, 110, 24);
    editButton.setBounds (770, 290, 80, 24);
}

juce::Rectangle<int> PatternView::nameArea (int part) { return { 6, 56 + rowPitch * part, 66, cellHeight }; }

void PatternView::paint (juce::Graphics& g)
{
    g.fillAll (background);

    g.setFont (nameFont);
    for (int part = 0; part < numParts; ++part)
    {
        const auto area = nameArea (part);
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

    g.setColour (juce::Colours::white);
    g.setFont (captionFont);
    for (const auto& place : sequencerPlaces)
        g.drawText (place.caption, place.captionArea, juce::Justification::centredRight, false);
    g.drawText (lengthPlace.caption, lengthPlace.captionArea, juce::Justification::centredRight, false);
}

void PatternView::mouseDown (const juce::MouseEvent& e)
{
    for (int part = 0; part < numParts; ++part)
        if (nameArea (part).contains (e.getPosition()) && onPartNameClicked != nullptr)
            onPartNameClicked (part);
}

std::unique_ptr<juce::ComponentTraverser> PatternView::createKeyboardFocusTraverser()
{
    struct NoDefault final : juce::KeyboardFocusTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };
    return std::make_unique<NoDefault>();
}

void PatternView::KeysLeaveTheGrid::mouseDown (const juce::MouseEvent& e)
{
    auto& grid = *view.grid;
    if (e.eventComponent != &grid && ! grid.isParentOf (e.eventComponent) && grid.hasKeyboardFocus (true))
        grid.giveAwayKeyboardFocus();
}

void PatternView::setFocusedPart (int part)
{
    if (part == focusedPart)
        return;
    repaint (nameArea (focusedPart));
    focusedPart = part;
    repaint (nameArea (focusedPart));
}

void PatternView::refresh()
{
    ++ticks;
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
    if (index == shownIndex && pattern == shown)
        return;

    shownIndex = index;
    shown = pattern;
    lengthBox->setValue (shown.length, juce::dontSendNotification);
    pageSwitch.half (1).setEnabled (numPages() > 1);
    if (page >= numPages())
        setPage (0);
    grid->repaint();
}

void PatternView::showPatternButtons()
{
    // Lit: the pattern that plays (the shown one while nothing plays). A
    // pattern waiting for the playing one's end blinks.
    const auto& sequencer = processor.sequencer;
    const auto playing = sequencer.isPlaying() ? sequencer.getPlayingPattern() : shownIndex;
    const auto blinkOn = (ticks / 4) % 2 == 0;
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        patternButtons[(size_t) i].setToggleState (i == playing || (i == shownIndex && blinkOn), juce::dontSendNotification);
}

void PatternView::showPlayButton()
{
    const auto running = processor.sequencer.isPlaying() || processor.sequencer.isFreeRunning();
    playButton.setButtonText (running ? "STOP" : "PLAY");
    playButton.setToggleState (running, juce::dontSendNotification);
}

void PatternView::showPlayhead()
{
    auto column = -1;
    if (processor.sequencer.isPlaying())
        if (const auto c = processor.sequencer.getPlayingStep() - page * stepsPerPage; c >= 0 && c < stepsPerPage)
            column = c;
    if (column == playheadColumn)
        return;

    for (const auto changed : { playheadColumn, column })
        if (changed >= 0)
            grid->repaint (Grid::columnArea (changed));
    playheadColumn = column;
}

void PatternView::showNames()
{
    for (int part = 0; part < numParts; ++part)
    {
        const auto& name = processor.soundNames[part];
        auto& shownName = shownNames[(size_t) part];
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
    if (newPage == page)
        return;
    page = newPage;
    pageSwitch.setChosen (page);
    playheadColumn = -1;
    showPlayhead();
    grid->repaint();
}

bool PatternView::stepIs (int part, int step, Flag flag) const
{
    return processor.patterns.getStep (shownIndex, part, step, flag);
}

void PatternView::setStep (int part, int step, Flag flag, bool on, bool newTransaction)
{
    auto pattern = processor.patterns.get (shownIndex);
    auto& steps = pattern.parts[(size_t) part];
    const auto bit = std::uint32_t (1) << step;
    const auto set = [&steps, bit] (Flag f, bool value) { steps[f] = value ? steps[f] | bit : steps[f] & ~bit; };

    if (flag == Flag::trigger && ! on)
        for (auto f : { Flag::trigger, Flag::accent, Flag::fill })
            set (f, false);
    else
        set (flag, on);
    if (on)
        set (Flag::trigger, true);
    applyToPattern (pattern, newTransaction);
}

void PatternView::toggleStep (int part, int step, Flag flag)
{
    setStep (part, step, flag, ! stepIs (part, step, flag), true);
}

void PatternView::applyToPattern (const PatternBank::Pattern& pattern, bool newTransaction)
{
    PatternEdit::apply (processor.undoManager, processor.patterns, shownIndex, pattern, newTransaction);
    showPatternIfChanged();
}

void PatternView::setLengthFromBox()
{
    auto pattern = processor.patterns.get (shownIndex);
    pattern.length = juce::roundToInt (lengthBox->getValue());
    applyToPattern (pattern, ! lengthDragging);
}

void PatternView::choosePattern (int pattern)
{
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
        processor.setFreeRunning (false);
    }
    else
    {
        setAsGesture (processor, ParameterIds::sequencerOn, 1.0f);
        processor.setFreeRunning (true);
    }
    showPlayButton();
}

juce::PopupMenu PatternView::createEditMenu()
{
    using Pattern = PatternBank::Pattern;
    juce::Component::SafePointer<PatternView> safeThis (this);
    const auto edit = [safeThis] (std::function<Pattern (PatternView&, const Pattern&)> make)
    {
        return [safeThis, make]
        {
            if (safeThis != nullptr)
                safeThis->applyToPattern (make (*safeThis, safeThis->processor.patterns.get (safeThis->shownIndex)));
        };
    };

    juce::PopupMenu menu;
    menu.addItem ("COPY", [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->clipboard = safeThis->processor.patterns.get (safeThis->shownIndex);
                  });
    menu.addItem ("PASTE", clipboard.has_value(), false,
                  edit ([copied = clipboard.value_or (Pattern {})] (PatternView&, const Pattern&) { return copied; }));
    menu.addItem ("CLEAR", edit ([] (PatternView&, const Pattern& pattern)
                                 {
                                     Pattern empty;
                                     empty.length = pattern.length;
                                     return empty;
                                 }));
    menu.addItem ("RANDOMISE", edit ([] (PatternView& v, const Pattern& pattern)
                                     { return PatternTransforms::randomised (pattern.length, v.processor.soundNames, v.random); }));
    menu.addItem ("SHIFT LEFT", edit ([] (PatternView&, const Pattern& pattern) { return PatternTransforms::shiftedLeft (pattern); }));
    menu.addItem ("SHIFT RIGHT", edit ([] (PatternView&, const Pattern& pattern) { return PatternTransforms::shiftedRight (pattern); }));
    menu.addItem ("DOUBLE", edit ([] (PatternView&, const Pattern& pattern) { return PatternTransforms::doubled (pattern); }));
    return menu;
}

juce::PopupMenu PatternView::createStepMenu (int part, int step)
{
    juce::Component::SafePointer<PatternView> safeThis (this);
    juce::PopupMenu menu;
    for (const auto& [text, flag] : { std::pair { "TRIGGER", Flag::trigger }, std::pair { "ACCENT", Flag::accent },
                                      std::pair { "FILL", Flag::fill } })
        menu.addItem (text, true, stepIs (part, step, flag), [safeThis, part, step, flag = flag]
                      {
                          if (safeThis != nullptr)
                              safeThis->toggleStep (part, step, flag);
                      });
    return menu;
}

void PatternView::showEditMenu()
{
    createEditMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editButton).withMinimumWidth (80));
}

void PatternView::showStepMenu (int part, int step)
{
    const auto column = step - page * stepsPerPage;
    createStepMenu (part, step).showMenuAsync (juce::PopupMenu::Options()
                                                   .withTargetComponent (grid.get())
                                                   .withTargetScreenArea (grid->localAreaToGlobal (Grid::cell (part, column)))
                                                   .withMinimumWidth (80));
}
