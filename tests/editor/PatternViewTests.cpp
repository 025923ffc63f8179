// The pattern view, through the real window: the SOUND | PATTERN switch, the
// grid edited by pointer and keys, the pattern buttons and PLAY against a
// processor that plays, the playhead, the EDIT menu, the length and pages,
// undo, and the drawing at two scales.

#include "PatternViewTestFixture.h"

#include <map>
#include <set>

// The first editor lives in an inner block, so it is closed before the second window opens on the
// same processor. The view choice therefore has to outlive the editor, and the last part shows
// that it belongs to one processor and is not shared between instances.
TEST_F (PatternViewTest, SwitchShowsOneViewAtATimeAndTheWindowReopensInTheLastOne)
{
    {
        OpenEditor open (processor);
        auto& main = open.main();
        // The switch is looked up by type among the direct children of the main component. Its two
        // halves are then measured relative to the switch itself: 0 to 90 and 90 to 180 fill its
        // width of 180.
        auto* switchArea = find (main, [] (juce::Component& c) { return dynamic_cast<nvks::gui::TwoWaySwitch*> (&c) != nullptr; }, Depth::children);
        ASSERT_NE (switchArea, nullptr);
        EXPECT_EQ (switchArea->getBounds(), juce::Rectangle<int> (520, 12, 180, 24));
        auto& sound = *dynamic_cast<juce::Button*> (find (main, withTitle ("Show Sound")));
        auto& pattern = *dynamic_cast<juce::Button*> (find (main, withTitle ("Show Pattern")));
        EXPECT_EQ (sound.getBounds(), juce::Rectangle<int> (0, 0, 90, 24));
        EXPECT_EQ (pattern.getBounds(), juce::Rectangle<int> (90, 0, 90, 24));

        // A new instance opens on the engine panel.
        auto& view = main.getPatternView();
        // One state is checked from five sides: the flag, the two views, which must exclude each
        // other, and the two buttons, which must light in step with them.
        const auto shows = [&] (bool patterns)
        {
            EXPECT_EQ (main.showsPatterns(), patterns);
            EXPECT_EQ (view.isVisible(), patterns);
            EXPECT_EQ (main.getTabs().isVisible(), ! patterns);
            EXPECT_EQ (sound.getToggleState(), ! patterns);
            EXPECT_EQ (pattern.getToggleState(), patterns);
            // The strips, the command row and the kit bar stay in both.
            for (const auto* title : { "Focus Sound", "Kit Menu", "Multi Out" })
                EXPECT_TRUE (find (main, withTitle (title))->isVisible()) << title;
        };
        shows (false);
        click (pattern);
        shows (true);
        // A second click on the half already lit must leave it lit, so the halves act as a choice
        // and not as toggles.
        click (pattern);
        shows (true);
        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 860, 320));
        // The view's 860 by 320 area covers the switch as well. The point x 650 lies 130 into the
        // switch, inside the PATTERN half, so the hit test proves that the button is still
        // reachable above the view.
        EXPECT_EQ (clickTarget (main, { 650, 24 }), &pattern) << "in front of the view";
        click (sound);
        shows (false);
        click (pattern);
    }

    Window reopened (processor);
    EXPECT_TRUE (reopened.main().showsPatterns());
    click (reopened.half (0));

    // A processor made after the first one was left on patterns starts with the default, which
    // would fail if the choice were kept in a global or a settings file.
    VelmorinAudioProcessor another;
    OpenEditor fresh (another);
    EXPECT_FALSE (fresh.main().showsPatterns());
}

TEST_F (PatternViewTest, PointerTogglesTriggerAccentAndFillOfTheCellUnderIt)
{
    Window window (processor);
    auto& main = window.main();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    struct Click { const char* what; juce::Point<int> at; juce::ModifierKeys mods; int part, step; const char* after; };
    const auto cell = [] (int part, int s) { return PatternView::cellArea (part, s); };
    // The rows run in order and build on each other, so moving one changes what the next finds.
    // They fix two rules: switching accent or fill on also sets the trigger, and switching the
    // trigger off clears all three flags. The first two rows hit the extreme pixels of a cell; a
    // juce::Rectangle's bottom right lies just outside it, hence the subtraction of one.
    const Click clicks[] = {
        { "trigger on", cell (0, 0).getTopLeft(), left, 0, 0, "T" },
        { "trigger off", cell (0, 0).getBottomRight() - juce::Point<int> (1, 1), left, 0, 0, "-" },
        { "accent on, with the trigger", cellCentre (3, 5), shift, 3, 5, "TA" },
        { "accent off, trigger kept", cellCentre (3, 5), shift, 3, 5, "T" },
        { "fill on, with the trigger", cellCentre (11, 15), ctrl, 11, 15, "TF" },
        { "accent on a filled step", cellCentre (11, 15), shift, 11, 15, "TAF" },
        { "trigger off empties the step", cellCentre (11, 15), left, 11, 15, "-" },
        { "fill on an empty step", cellCentre (6, 8), ctrl, 6, 8, "TF" },
        { "fill off, trigger kept", cellCentre (6, 8), ctrl, 6, 8, "T" },
    };
    for (const auto& c : clicks)
    {
        press (main, c.at, c.mods);
        EXPECT_EQ (step (0, c.part, c.step), c.after) << c.what;
    }

    // The gaps between cells and the space left of the grid take no edit.
    const auto before = processor.patterns.get (0);
    // Right and bottom edges are exclusive, so the first two points are the first pixels outside
    // cell (2, 2). The third, x 74, is two pixels left of the first column at x 76. Comparing the
    // whole pattern afterwards also catches an edit that landed on a neighbouring cell.
    for (const auto at : { cell (2, 2).getTopRight(), cell (2, 2).getBottomLeft(), juce::Point<int> (74, 64) })
        press (main, at);
    EXPECT_EQ (processor.patterns.get (0), before);

    // Right-click offers the flags as ticked items and toggles the one chosen.
    press (main, cellCentre (4, 2), juce::ModifierKeys::rightButtonModifier);
    // Dismissing returns true when a menu was open, which proves that the right-click opened one.
    // It also closes that menu without a choice, so the step must still be empty on the next line.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu opened";
    EXPECT_EQ (step (0, 4, 2), "-") << "without an edit";
    processor.patterns.setStep (0, 4, 2, Flag::trigger, true);
    processor.patterns.setStep (0, 4, 2, Flag::fill, true);
    auto& view = window.view();
    std::vector<std::pair<juce::String, bool>> items;
    // The menu is built directly here and not by a click, so its items can be read and chosen
    // without showing it. It is built again before each choice, because the ticks depend on the
    // flags at that moment.
    const auto menu = view.createStepMenu (4, 2);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().text, it.getItem().isTicked);
    EXPECT_EQ (items, (std::vector<std::pair<juce::String, bool>> { { "TRIGGER", true }, { "ACCENT", false }, { "FILL", true } }));
    EXPECT_TRUE (choose (view.createStepMenu (4, 2), "ACCENT"));
    EXPECT_EQ (step (0, 4, 2), "TAF");
    // The step holds all three flags by now, so choosing TRIGGER must clear accent and fill too,
    // by the same rule as a plain click.
    EXPECT_TRUE (choose (view.createStepMenu (4, 2), "TRIGGER"));
    EXPECT_EQ (step (0, 4, 2), "-");
}

// The first cell pressed decides whether the whole drag switches on or off, and the row of that
// cell is the only one painted, wherever the pointer goes. The row is then compared as one string
// of ten steps, which shows gaps and overshoot at a glance.
TEST_F (PatternViewTest, ADragPaintsTheClicksNewStateAlongItsRowInOneUndoStep)
{
    Window window (processor);
    auto& main = window.main();
    processor.patterns.setStep (0, 2, 4, Flag::trigger, true);
    processor.patterns.setStep (0, 2, 4, Flag::accent, true);
    window.tick();

    // From step 2 to step 7 of D, wandering into other rows and the gaps.
    drag (main, { cellCentre (2, 2), cellCentre (2, 3), cellCentre (3, 5) + juce::Point<int> (23, 0), cellCentre (5, 7) });
    std::string row;
    for (int s = 0; s < 10; ++s)
        row += step (0, 2, s) + " ";
    EXPECT_EQ (row, "- - T T TA T T T - - ") << "an accent under a trigger painted on stays";
    for (const auto part : { 3, 5 })
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ (step (0, part, s), "-") << part << " " << s;

    // Backwards, turning off, jumping columns: every cell between is passed.
    drag (main, { cellCentre (2, 6), cellCentre (2, 1) });
    row.clear();
    for (int s = 0; s < 10; ++s)
        row += step (0, 2, s) + " ";
    EXPECT_EQ (row, "- - - - - - - T - - ");

    // One undo brings back the whole second drag, including the accent that went with step 4's
    // trigger. The next one removes the first drag and leaves step 4 as the setup made it, so the
    // setup is not part of the drag's undo step.
    processor.undoManager.undo();
    EXPECT_EQ (step (0, 2, 4), "TA");
    EXPECT_EQ (step (0, 2, 2), "T");
    processor.undoManager.undo();
    EXPECT_EQ (step (0, 2, 4), "TA");
    EXPECT_EQ (step (0, 2, 2), "-");
    EXPECT_EQ (step (0, 2, 7), "-");
}

TEST_F (PatternViewTest, KeysMoveARingCursorAndToggleTheFlags)
{
    Window window (processor);
    auto& grid = window.focusedGrid();
    ASSERT_TRUE (grid.hasKeyboardFocus (false));

    const auto key = [&grid] (int code) { return grid.keyPressed (juce::KeyPress (code)); };
    // Left and up at the first cell do nothing but still count as handled. Three rights and two
    // downs then lead to part 2, step 3, both counted from zero.
    for (const auto code : { juce::KeyPress::leftKey, juce::KeyPress::upKey, juce::KeyPress::rightKey, juce::KeyPress::rightKey,
                             juce::KeyPress::rightKey, juce::KeyPress::downKey, juce::KeyPress::downKey })
        EXPECT_TRUE (key (code));

    // At part D, step 4; beyond the edges the cursor stays in the grid.
    struct Press { int code; const char* after; };
    // The list is one running state on that step, so each result depends on the key before it.
    // Letters work in either case, as 'F' and 'f' show, and the second Space clears the remaining
    // fill along with the trigger.
    const Press presses[] = { { juce::KeyPress::spaceKey, "T" }, { 'a', "TA" }, { 'F', "TAF" }, { 'a', "TF" }, { juce::KeyPress::spaceKey, "-" }, { 'f', "TF" } };
    for (const auto& p : presses)
    {
        EXPECT_TRUE (key (p.code));
        EXPECT_EQ (step (0, 2, 3), p.after) << (char) p.code;
    }
    // A key the grid has no use for is reported as not handled, which lets it travel on to other
    // components.
    EXPECT_FALSE (key ('x'));

    window.tick();
    const auto ring = PatternView::cellArea (2, 3);
    const auto image = drawing::snapshot (window.main());
    EXPECT_TRUE (near (image.getPixelAt (ring.getX(), ring.getCentreY()), juce::Colours::white)) << "the ring";
    // Three pixels right of and below the middle of the left edge the cell's own fill shows, a
    // trigger at 0.7 of the part's brightness. So the cursor is an outline and does not tint the
    // cell.
    EXPECT_TRUE (near (image.getPixelAt (ring.getX() + 3, ring.getCentreY() + 3), window.main().getPartColour (2).withMultipliedBrightness (0.7f)));

    // A pattern of 16 steps has one page; a longer one turns to the next.
    for (int i = 0; i < 20; ++i)
        key (juce::KeyPress::rightKey);
    // Twenty moves from step 3 would reach 23; the Space that follows lands on step 15, so the
    // cursor stopped at the end of the page and did not wrap or turn it.
    key (juce::KeyPress::spaceKey);
    EXPECT_EQ (step (0, 2, 15), "T");
    EXPECT_EQ (window.view().getPage(), 0);
    // With 20 steps a second page exists, so one more move right goes from step 15 to 16 and turns
    // the page with it. The next Space has to edit step 16 and not step 0 of the first page.
    processor.patterns.setLength (0, 20);
    window.tick();
    key (juce::KeyPress::rightKey);
    EXPECT_EQ (window.view().getPage(), 1);
    key (juce::KeyPress::spaceKey);
    EXPECT_EQ (step (0, 2, 16), "T");

    // Through the window: a click on another control of the view takes the
    // keys from the grid, so that Space plays and stops again; a click on a
    // cell gives them back.
    const auto pressAt = [&window] (juce::Point<int> inView)
    {
        auto* peer = window.editor->getPeer();
        const auto at = window.editor->getLocalPoint (&window.view(), inView).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
        runPendingMessages();
    };
    pressAt ({ 25, 24 }); // pattern A's button
    EXPECT_FALSE (grid.hasKeyboardFocus (false));
    pressAt (PatternView::cellArea (5, 0).getCentre());
    EXPECT_TRUE (grid.hasKeyboardFocus (false));

    window.editor->removeFromDesktop();
}

// The pattern parameter counts from zero, so C is 2 and E is 4. The test separates two things that
// coincide while stopped: the pattern shown and edited, which changes at the click, and the
// pattern played, which changes at the end of the current one.
TEST_F (PatternViewTest, PatternButtonsSwitchAtOnceWhenStoppedAndQueueWhilePlaying)
{
    Window window (processor);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (window.button ("Pattern " + juce::String::charToString ((juce::juce_wchar) ('A' + i))).getBounds(),
                   juce::Rectangle<int> (10 + 32 * i, 12, 28, 24));
    // Collects the letters of the lit buttons in order, so a result such as "CE" means that both
    // are lit at that moment.
    const auto litButtons = [&window]
    {
        juce::String litOnes;
        for (int i = 0; i < 12; ++i)
            if (window.button ("Pattern " + juce::String::charToString ((juce::juce_wchar) ('A' + i))).getToggleState())
                litOnes << juce::String::charToString ((juce::juce_wchar) ('A' + i));
        return litOnes;
    };
    processor.patterns.setStep (2, 0, 0, Flag::trigger, true);
    processor.patterns.setStep (4, 0, 0, Flag::trigger, true);

    // Stopped, a click shows and edits that pattern at once.
    click (window.button ("Pattern C"));
    EXPECT_EQ (plainValue (processor, ParameterIds::pattern), 2.0f);
    EXPECT_EQ (window.view().getShownPattern(), 2);
    window.tick();
    EXPECT_EQ (litButtons(), "C");
    press (window.main(), cellCentre (1, 1));
    EXPECT_EQ (step (2, 1, 1), "T");

    // The host plays C; E, clicked in the second step, waits for C's end and blinks.
    setPlainValue (processor, ParameterIds::sequencerOn, 1.0f);
    hostPlays = true;
    // A step lasts 12 of these counts, so 13 ends just inside the second step.
    render (13);
    EXPECT_EQ (processor.sequencer.getPlayingPattern(), 2);
    click (window.button ("Pattern E"));
    EXPECT_EQ (window.view().getShownPattern(), 4);
    // A blinking button is lit in some ticks and dark in others. Collecting the states in a set
    // over ten ticks shows that both occur without depending on the blink's phase or speed: C
    // stays lit throughout while E comes and goes.
    std::set<juce::String> seen;
    for (int i = 0; i < 10; ++i)
    {
        window.tick();
        seen.insert (litButtons());
    }
    EXPECT_EQ (seen, (std::set<juce::String> { "C", "CE" }));
    // 13 + 168 = 181 counts is just inside the sixteenth step, which spans 180 to 192. Twelve more
    // give 193, the first step after the pattern's end, where E must have taken over.
    render (12 * 14);
    EXPECT_EQ (processor.sequencer.getPlayingPattern(), 2) << "one step before the end";
    render (12);
    EXPECT_EQ (processor.sequencer.getPlayingPattern(), 4);
    seen.clear();
    for (int i = 0; i < 10; ++i)
    {
        window.tick();
        seen.insert (litButtons());
    }
    EXPECT_EQ (seen, (std::set<juce::String> { "E" }));
}

TEST_F (PatternViewTest, PlayAndStopDriveTheSequencerUnlessAHostPlays)
{
    Window window (processor);
    auto& play = window.button ("Play");
    EXPECT_EQ (play.getBounds(), juce::Rectangle<int> (396, 12, 54, 24));
    // The tick comes first because the button follows the sequencer on the timer, and both its
    // text and its light are checked after it.
    const auto shows = [&] (const char* text, bool isLit, const char* what)
    {
        window.tick();
        EXPECT_EQ (play.getButtonText(), text) << what;
        EXPECT_EQ (play.getToggleState(), isLit) << what;
    };
    shows ("PLAY", false, "at first");

    // In a plug-in's window the Space bar is the host's. A window that gains
    // the focus keeps it: the grid, whose Space toggles a step, takes the keys
    // only when clicked.
    window.editor->addToDesktop (0);
    window.editor->setVisible (true);
    window.editor->grabKeyboardFocus();
    EXPECT_FALSE (window.grid().hasKeyboardFocus (false));
    EXPECT_FALSE (window.editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (processor.sequencer.isFreeRunning());
    window.editor->removeFromDesktop();

    // PLAY does two things: it switches the sequencer parameter on and starts the free run. STOP
    // ends the free run only, so the parameter is still 1 when the host starts below, and the
    // sequencer follows the host without another click.
    click (play);
    EXPECT_EQ (plainValue (processor, ParameterIds::sequencerOn), 1.0f);
    EXPECT_TRUE (processor.sequencer.isFreeRunning());
    // The sequencer starts and stops playing while audio is processed, so some must be rendered
    // between a click and a look at isPlaying.
    render (2);
    EXPECT_TRUE (processor.sequencer.isPlaying());
    shows ("STOP", true, "free running");

    click (play);
    EXPECT_FALSE (processor.sequencer.isFreeRunning());
    EXPECT_EQ (plainValue (processor, ParameterIds::sequencerOn), 1.0f) << "the sequencer stays on";
    render (2);
    EXPECT_FALSE (processor.sequencer.isPlaying());
    shows ("PLAY", false, "stopped");

    hostPlays = true;
    render (2);
    shows ("STOP", true, "the host plays");
    // The button reads STOP here, but the transport belongs to the host. The press must neither
    // switch the parameter off nor take the sequencer away from the host.
    click (play);
    render (2);
    EXPECT_TRUE (processor.sequencer.isFollowingHost());
    EXPECT_EQ (plainValue (processor, ParameterIds::sequencerOn), 1.0f);
    shows ("STOP", true, "a press while the host plays changes nothing");
}

TEST_F (PatternViewTest, ThePlayheadFollowsTheStepAndRepaintsOnlyTheColumnsThatChange)
{
    Window window (processor);
    auto& main = window.main();
    // Runs one timer tick by hand and returns the areas it repainted as text. Installing the
    // recorder repaints the component, so the list is cleared before the tick. The component owns
    // the recorder and deletes it when the image is reset, so the text has to be copied out before
    // that.
    const auto repaintedByTick = [&main]
    {
        auto* recorder = new RepaintRecorder();
        main.setCachedComponentImage (recorder);
        recorder->repainted.clear();
        main.timerCallback();
        const auto repainted = recorder->repainted.joinIntoString ("; ").toStdString();
        main.setCachedComponentImage (nullptr);
        return repainted;
    };
    // Columns are 48 pixels apart and 44 wide: column 1 gives "124 38 44 244". The height from 38
    // to 282 takes in the step number as well as the cells.
    const auto column = [] (int c) { return juce::String (76 + 48 * c) + " 38 44 244"; };

    EXPECT_EQ (repaintedByTick(), "") << "a quiet view";
    EXPECT_EQ (repaintedByTick(), "") << "and again";

    click (window.button ("Play"));
    EXPECT_EQ (window.button ("Play").getButtonText(), "STOP") << "at once, before the first block";
    render (1);
    // Only one column is expected, as no playhead was drawn before. The button adds no area
    // because its change to STOP was already made by the click, outside the recorded tick.
    EXPECT_EQ (repaintedByTick(), column (0));
    render (12);
    EXPECT_EQ (repaintedByTick(), column (0) + "; " + column (1));
    EXPECT_EQ (repaintedByTick(), "") << "within the step";
    render (12 * 14);
    // The playhead jumps from step 1 to step 15 between two ticks. Just the column it left and the
    // one it reached are redrawn, not the thirteen between.
    EXPECT_EQ (repaintedByTick(), column (1) + "; " + column (15));
    render (12);
    EXPECT_EQ (repaintedByTick(), column (15) + "; " + column (0)) << "round to the first";

    const auto image = drawing::snapshot (main);
    // After 193 counts the playhead is back on step 0. Its cell is the brighter kind used on beats
    // with a white veil over it, while step 1, passed long ago, must show no trace of the veil.
    EXPECT_TRUE (near (image.getPixelAt (cellCentre (6, 0).x, cellCentre (6, 0).y), emptyBeatCell.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 56))));
    EXPECT_TRUE (near (image.getPixelAt (cellCentre (6, 1).x, cellCentre (6, 1).y), emptyCell));
}

TEST_F (PatternViewTest, EditMenuLengthAndPagesWorkOnTheShownPattern)
{
    processor.patterns.setLength (0, 12);
    // Builds a pattern from part, step and a string of flag letters by setting bit s in the mask
    // of each flag. Any letter other than T or A counts as a fill, and the length keeps its
    // default until the caller sets it.
    const auto parts = [] (std::initializer_list<std::tuple<int, int, const char*>> steps)
    {
        PatternBank::Pattern pattern;
        for (auto [part, s, flags] : steps)
            for (auto letter : std::string (flags))
                pattern.parts[(size_t) part][letter == 'T' ? Flag::trigger : letter == 'A' ? Flag::accent : Flag::fill] |= 1u << s;
        return pattern;
    };
    // Step 13 lies beyond the length of 12 on purpose. Shifting left takes step 0 round to 11 and
    // 11 to 10; shifting right twice then takes 11 over 0 to 1 and 10 over 11 to 0. Step 13 must
    // stay where it is throughout.
    auto a = parts ({ { 0, 0, "TA" }, { 1, 11, "TF" }, { 2, 13, "T" } });
    a.length = 12;
    processor.patterns.set (0, a);
    Window window (processor);
    auto& view = window.view();
    auto& length = window.box ("Pattern Length");
    EXPECT_EQ (length.getValue(), 12.0);

    // Shifts go round within the length; a step beyond it stays.
    EXPECT_TRUE (choose (view.createEditMenu(), "SHIFT LEFT"));
    auto expected = parts ({ { 0, 11, "TA" }, { 1, 10, "TF" }, { 2, 13, "T" } });
    expected.length = 12;
    EXPECT_EQ (processor.patterns.get (0), expected);
    EXPECT_TRUE (choose (view.createEditMenu(), "SHIFT RIGHT"));
    EXPECT_TRUE (choose (view.createEditMenu(), "SHIFT RIGHT"));
    expected = parts ({ { 0, 1, "TA" }, { 1, 0, "TF" }, { 2, 13, "T" } });
    expected.length = 12;
    EXPECT_EQ (processor.patterns.get (0), expected);

    // COPY, then PASTE into B; PASTE is off until something was copied.
    EXPECT_FALSE (choose (view.createEditMenu(), "PASTE"));
    EXPECT_TRUE (choose (view.createEditMenu(), "COPY"));
    click (window.button ("Pattern B"));
    EXPECT_TRUE (choose (view.createEditMenu(), "PASTE"));
    // Comparing whole patterns shows that a paste carries the length and the step beyond it along
    // with the rest.
    EXPECT_EQ (processor.patterns.get (1), expected);
    window.tick();
    EXPECT_EQ (length.getValue(), 12.0);

    // DOUBLE: steps 1 to 16 again as 17 to 32; the second page shows them.
    EXPECT_FALSE (window.button ("Steps 17 To 32").isEnabled());
    // Doubling copies all sixteen steps of the first page whatever the length was, so a pattern of
    // 12 becomes 32 and not 24. Step 1 appears again at 17, and step 13, silent until now, at 29.
    EXPECT_TRUE (choose (view.createEditMenu(), "DOUBLE"));
    EXPECT_EQ (processor.patterns.lengthOf (1), 32);
    for (const auto s : { 1, 17 })
        EXPECT_EQ (step (1, 0, s), "TA") << s;
    EXPECT_EQ (step (1, 2, 29), "T");
    EXPECT_EQ (length.getValue(), 32.0);
    auto& secondPage = window.button ("Steps 17 To 32");
    ASSERT_TRUE (secondPage.isEnabled());
    click (secondPage);
    EXPECT_EQ (view.getPage(), 1);
    // The cell is the first column on the screen, but with the second page showing it stands for
    // step 16.
    press (window.main(), cellCentre (5, 0));
    EXPECT_EQ (step (1, 5, 16), "T");

    // LENGTH sets the shown pattern's length; a short one has one page.
    length.setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.patterns.lengthOf (1), 9);
    EXPECT_EQ (view.getPage(), 0);
    EXPECT_FALSE (secondPage.isEnabled());
    EXPECT_EQ (processor.patterns.lengthOf (0), 12) << "A untouched";
    press (window.main(), cellCentre (5, 12));
    EXPECT_EQ (step (1, 5, 12), "T") << "a step beyond the length is set all the same";

    // CLEAR empties the steps and keeps the length.
    EXPECT_TRUE (choose (view.createEditMenu(), "CLEAR"));
    PatternBank::Pattern empty;
    empty.length = 9;
    // The expected pattern has no bits at all, so CLEAR must also leave nothing beyond the length,
    // such as step 12 set just above.
    EXPECT_EQ (processor.patterns.get (1), empty);
}

// The patterns are random, so most checks use sums over twenty rounds with wide margins, and a
// fixed seed keeps the outcome the same from run to run. The category is the part of a sound's
// name before the underscore, and each of the six occurs twice among the twelve parts.
TEST_F (PatternViewTest, RandomiseWritesMusicByTheSoundsCategoriesAndFollowsTheSeed)
{
    const juce::StringArray names { "KICK_Deep", "SNR_Tight", "HAT_Closed", "PERC_Wood", "FX_Zap", "SYNTH_Stab",
                                    "KICK_Short", "SNR_Clap", "HAT_Open", "PERC_Bell", "FX_Noise", "SYNTH_Blip" };
    std::map<juce::String, std::array<int, 16>> hitsByCategory; // hits per step of a category, over all rounds
    std::map<juce::String, int> accents, fills;
    constexpr int rounds = 20;
    VelmorinAudioProcessor instance;
    instance.seedRandomGenerators (3);
    for (int part = 0; part < 12; ++part)
        instance.soundNames.set (part, names[part]);
    instance.patterns.setLength (0, 16);
    OpenEditor open (instance);
    std::vector<PatternBank::Pattern> made;
    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_TRUE (choose (open.main().getPatternView().createEditMenu(), "RANDOMISE"));
        const auto pattern = instance.patterns.get (0);
        made.push_back (pattern);
        EXPECT_EQ (pattern.length, 16);
        for (int part = 0; part < 12; ++part)
        {
            const auto& steps = pattern.parts[(size_t) part];
            const auto category = names[part].upToFirstOccurrenceOf ("_", false, false);
            // Masks a flag with the inverted triggers: any bit left over would be an accent or
            // fill on a step that does not play.
            EXPECT_EQ (steps.accent & ~steps.trigger, 0u) << "an accent only where a step plays";
            EXPECT_EQ (steps.fill & ~steps.trigger, 0u) << "a fill only where a step plays";
            for (int s = 0; s < 16; ++s)
                hitsByCategory[category][(size_t) s] += (int) ((steps.trigger >> s) & 1u);
            accents[category] += juce::countNumberOfBits (steps.accent);
            fills[category] += juce::countNumberOfBits (steps.fill);
        }
    }

    const auto total = [&] (const char* category, std::function<bool (int)> where)
    {
        int sum = 0;
        for (int s = 0; s < 16; ++s)
            sum += where (s) ? hitsByCategory[category][(size_t) s] : 0;
        return sum;
    };
    const auto all = [] (int) { return true; };
    // The divisor is the number of places a category could hit: 2 parts, 20 rounds and 16 steps
    // make 640. Hats must therefore fill more than 320 of them, and a sparse category fewer than
    // 128 but at least one.
    const auto perStep = [&] (const char* category) { return (float) total (category, all) / (2.0f * rounds * 16.0f); };

    // Two parts of each category, twenty patterns in a row.
    EXPECT_GT (total ("KICK", [] (int s) { return s % 4 == 0; }), 0.7f * (float) total ("KICK", all)) << "kicks on the beats";
    EXPECT_EQ (hitsByCategory["KICK"][0], 2 * rounds) << "a kick on the one";
    // Two snare parts, two backbeats and twenty rounds give 80 places, of which more than 68 must
    // be hit. The next line also demands that these two steps outweigh the other fourteen
    // together.
    EXPECT_GT (total ("SNR", [] (int s) { return s == 4 || s == 12; }), 0.85f * 2 * 2 * rounds) << "snares on the backbeat";
    EXPECT_GT (total ("SNR", [] (int s) { return s == 4 || s == 12; }), total ("SNR", [] (int s) { return s != 4 && s != 12; }));
    EXPECT_GT (perStep ("HAT"), 0.5f) << "hats dense";
    for (const auto* sparse : { "PERC", "FX", "SYNTH" })
    {
        EXPECT_LT (perStep (sparse), 0.2f) << sparse;
        EXPECT_GT (perStep (sparse), 0.0f) << sparse;
    }
    int allAccents = 0, allFills = 0, allHits = 0;
    for (const auto& [category, count] : accents)
    {
        allAccents += count;
        allFills += fills[category];
        allHits += total (category.toRawUTF8(), all);
    }
    EXPECT_GT (allAccents, 0);
    EXPECT_GT (allFills, 0);
    EXPECT_LT (allAccents, allHits / 3) << "a few accents";
    EXPECT_LT (allFills, allHits / 5) << "a few fills";

    // The same seed gives the same patterns.
    VelmorinAudioProcessor again;
    again.seedRandomGenerators (3);
    for (int part = 0; part < 12; ++part)
        again.soundNames.set (part, names[part]);
    again.patterns.setLength (0, 16);
    OpenEditor reopened (again);
    // Comparing two patterns in a row shows that the generator also advances in the same way, not
    // just that it starts the same. The names and length are set as for the first instance, since
    // the result depends on the sounds as well as the seed.
    for (const auto& pattern : { made[0], made[1] })
    {
        ASSERT_TRUE (choose (reopened.main().getPatternView().createEditMenu(), "RANDOMISE"));
        EXPECT_EQ (again.patterns.get (0), pattern);
    }
}

// Every edit goes through a different route: click, drag, modified click, value box, menu or key.
// The pattern is stored after each one, and undo and redo must then walk through exactly those
// states.
TEST_F (PatternViewTest, EveryEditUndoesAndRedoesFromTheMainMenu)
{
    Window window (processor);
    auto& main = window.main();
    std::vector<PatternBank::Pattern> states { processor.patterns.get (0) };
    const auto edits = std::vector<std::function<void()>> {
        [&] { press (main, cellCentre (0, 0)); },
        [&] { drag (main, { cellCentre (3, 2), cellCentre (3, 6) }); },
        [&] { press (main, cellCentre (3, 4), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)); },
        [&] { window.box ("Pattern Length").setValue (24.0, juce::sendNotificationSync); },
        [&] { choose (window.view().createEditMenu(), "SHIFT RIGHT"); },
        [&] { window.grid().keyPressed (juce::KeyPress ('f')); },
        [&] { choose (window.view().createEditMenu(), "CLEAR"); },
    };
    for (const auto& edit : edits)
    {
        edit();
        states.push_back (processor.patterns.get (0));
        // An edit that changed nothing would leave two equal states and blur which undo step
        // belongs to which edit, so the test stops there.
        ASSERT_NE (states.back(), states[states.size() - 2]);
    }

    // The seven edits give eight states, and the first pass compares with index 6. The index is
    // unsigned, so it is tested before it is decremented, and the loop ends after 0 without
    // wrapping round.
    for (auto i = states.size() - 1; i-- > 0;)
    {
        ASSERT_TRUE (choose (main.createMainMenu(), "UNDO"));
        EXPECT_EQ (processor.patterns.get (0), states[i]) << "undo to state " << i;
    }
    window.tick();
    EXPECT_EQ (window.box ("Pattern Length").getValue(), 16.0) << "the view follows within a tick";
    for (size_t i = 1; i < states.size(); ++i)
    {
        ASSERT_TRUE (choose (main.createMainMenu(), "REDO"));
        EXPECT_EQ (processor.patterns.get (0), states[i]) << "redo to state " << i;
    }
    window.tick();
    const auto image = drawing::snapshot (main);
    EXPECT_TRUE (near (image.getPixelAt (cellCentre (0, 0).x, cellCentre (0, 0).y), emptyBeatCell)) << "cleared";
}

TEST_F (PatternViewTest, SequencerControlsAreAttachedAndLearnable)
{
    Window window (processor);
    struct Row { const char* title; const char* id; juce::Rectangle<int> bounds; float value; juce::String text; };
    // The values are plain parameter values, and the text is what the box makes of them: a step
    // rate of 3 reads "1/16T" and a fill rate of 4 reads "8". The component ID and the MIDI target
    // must both carry the parameter's ID.
    const Row rows[] = {
        { "Step Rate", ParameterIds::stepRate, { 188, 292, 52, 20 }, 3.0f, "1/16T" },
        { "Swing", ParameterIds::swing, { 298, 292, 58, 20 }, 62.5f, "62.5 %" },
        { "Fill Rate", ParameterIds::fillRate, { 436, 292, 36, 20 }, 4.0f, "8" },
        { "Tempo", ParameterIds::tempo, { 534, 292, 64, 20 }, 97.5f, "97.50" },
    };
    for (const auto& row : rows)
    {
        auto& box = window.box (row.title);
        EXPECT_EQ (box.getBounds(), row.bounds) << row.title;
        EXPECT_EQ (box.getComponentID(), row.id);
        EXPECT_EQ (dynamic_cast<velmorin::MIDITarget*> (&box)->paramID, row.id) << "learnable";
        setPlainValue (processor, row.id, row.value);
        window.tick();
        EXPECT_EQ (box.getTextFromValue (box.getValue()), row.text) << row.title;
    }
    EXPECT_EQ (window.box ("Pattern Length").getBounds(), juce::Rectangle<int> (64, 292, 40, 20));
    EXPECT_EQ (window.button ("Pattern Edit Menu").getBounds(), juce::Rectangle<int> (770, 290, 80, 24));

    // A drag upwards raises the tempo.
    dragVertically (window.box ("Tempo"), -50.0f);
    EXPECT_GT (plainValue (processor, ParameterIds::tempo), 100.0f);

    // Clicking a part's name focuses it, as its strip does.
    press (window.main(), { 30, PatternView::cellArea (9, 0).getCentreY() });
    EXPECT_EQ (window.main().getFocusedPart(), 9);
    EXPECT_EQ (window.main().getTabs().getCurrentTabIndex(), 9);
}

TEST_F (PatternViewTest, DrawsCellsPlayheadAndSwitchAtScalesOneAndOneAndAHalf)
{
    processor.patterns.setLength (0, 12);
    processor.patterns.setStep (0, 0, 0, Flag::trigger, true);
    processor.patterns.setStep (0, 1, 1, Flag::trigger, true);
    processor.patterns.setStep (0, 1, 1, Flag::accent, true);
    processor.patterns.setStep (0, 2, 2, Flag::trigger, true);
    processor.patterns.setStep (0, 2, 2, Flag::fill, true);
    processor.patterns.setStep (0, 4, 14, Flag::trigger, true);
    Window window (processor);
    auto& main = window.main();
    click (window.button ("Play"));
    // 61 counts at 12 per step put the playhead on index 5, the column that the playhead cases
    // below sample.
    render (12 * 5 + 1); // in step 6
    // A clicked button shows pressed until a paint and a moment after it.
    drawing::snapshot (main);
    runMessageLoop (150);
    window.tick();

    const auto colour = [&main] (int part) { return main.getPartColour (part); };
    // The expected colours are worked out from the part colours and the background, and the alphas
    // are those of a full 255. A veil of 166 thus leaves about a third of a cell's colour beyond
    // the length, and the roll mark darkens the trigger by about three fifths.
    const auto trigger = [&] (int part) { return colour (part).withMultipliedBrightness (0.7f); };
    const auto accent = colour (1).withBrightness (1.0f);
    const auto dimmed = [] (juce::Colour c) { return c.overlaidWith (background.withAlpha ((juce::uint8) 166)); };
    const auto rollMark = trigger (2).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 150));
    const auto face = background.brighter (0.1f);

    struct Case { const char* what; juce::Point<int> point; juce::Colour expected; };
    // All points are given at scale one and kept clear of text and edges where a flat colour is
    // expected. The fill cell is sampled twice, on its roll mark and three pixels beside it, to
    // tell the mark from the trigger colour under it.
    const Case cases[] = {
        { "trigger", cellCentre (0, 0), trigger (0) },
        { "accent", cellCentre (1, 1), accent },
        { "accent's top edge", { cellCentre (1, 1).x, PatternView::cellArea (1, 1).getY() + 1 }, accent.brighter (0.8f) },
        { "fill", { cellCentre (2, 2).x - 3, cellCentre (2, 2).y + 2 }, trigger (2) },
        { "fill's roll mark", { cellCentre (2, 2).x, cellCentre (2, 2).y + 2 }, rollMark },
        { "empty", cellCentre (3, 1), emptyCell },
        { "empty on a beat", cellCentre (3, 4), emptyBeatCell },
        { "gap between cells", { PatternView::cellArea (3, 1).getRight() + 1, cellCentre (3, 1).y }, background },
        { "empty beyond the length", cellCentre (0, 13), dimmed (emptyCell) },
        { "trigger beyond the length", cellCentre (4, 14), dimmed (trigger (4)) },
        { "playhead on an empty cell", cellCentre (6, 5), emptyCell.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 56)) },
        { "playhead's step number", { 76 + 48 * 5 + 2, 40 }, lit },
        { "step number of no playhead", { 76 + 48 * 6 + 2, 40 }, background },
        { "shown pattern's button, lit", { 13, 24 }, lit },
        { "another pattern's button", { 47, 24 }, face },
        { "STOP, lit", { 400, 24 }, lit },
        { "PATTERN half, lit", { 614, 24 }, lit },
        { "SOUND half", { 524, 24 }, face },
        { "right of the switch", { 760, 24 }, background },
        { "value box", { 70, 296 }, juce::Colours::black },
        { "strip below, unchanged", { 4 + 71 * 9 + 3, 380 }, background },
    };

    for (const auto scale : { 1.0f, 1.5f })
    {
        window.editor->setSize (juce::roundToInt (860 * scale), juce::roundToInt (630 * scale));
        const auto image = drawing::snapshot (*window.editor);
        for (const auto& c : cases)
        {
            // The half moves the sample to the middle of the pixel before scaling, so that it
            // stays within the same feature: x 400 becomes 600.75 at one and a half and is read at
            // 600.
            const auto x = (int) ((c.point.x + 0.5f) * scale), y = (int) ((c.point.y + 0.5f) * scale);
            EXPECT_TRUE (near (image.getPixelAt (x, y), c.expected)) << c.what << " at scale " << scale;
        }
    }
    window.editor->setSize (860, 630);
}
