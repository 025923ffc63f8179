// Step values in the pattern view, through the real window: the lanes (MORPH
// among them) edited by pointer, menu and keys, rows of their own length, the
// FILL button, undo, the EDIT menu carrying values, and what TRIG and the value
// lanes draw.

#include "PatternViewTestFixture.h"

#include "editor/StepLanes.h"

using Lane = StepLanes::Lane;

namespace
{
// Stateless helpers over the shared fixture. They talk to the window in the main component's
// coordinates and read results back from the processor, so a test covers the whole way from
// pointer or key to stored pattern.
struct StepValuesView : PatternViewTest
{
    // FILL is put at 0 before a test opens its window, so the FILL test begins from a known off
    // state.
    StepValuesView() { setPlainValue (processor, ParameterIds::fillSwitch, 0.0f); }

    // Steps 1 to 4 and 6 of part A set, step 1 of B; every value its default.
    static PatternBank::Pattern plainSteps()
    {
        // The bits of a trigger mask count steps from the right: 0b10'1111 has bits 0 to 3 and 5,
        // so index 4, the fifth step, stays unset. Several tests rely on that gap to show that an
        // unset step takes no value.
        PatternBank::Pattern pattern;
        pattern.parts[0].trigger = 0b10'1111;
        pattern.parts[1].trigger = 0b1;
        return pattern;
    }

    // Picks the lane through the menu by its name, as a user would. A failing ASSERT here returns
    // from the helper alone: the test is marked failed but runs on, in whatever lane was showing
    // before.
    static void showLane (Window& window, Lane lane)
    {
        ASSERT_TRUE (choose (window.view().createLaneMenu(), StepLanes::nameOf (lane)));
        ASSERT_EQ (window.view().getLane(), lane);
    }

    // The component under the first point gets the press, the moves and the release, even where
    // later points lie over something else, as JUCE does while a button is held. The list must
    // hold at least one point, since its first and last are read unconditionally.
    static void dragWith (MainComponent& main, juce::ModifierKeys mods, std::initializer_list<juce::Point<int>> points)
    {
        auto* target = main.getComponentAt (*points.begin());
        ASSERT_NE (target, nullptr);
        const auto start = target->getLocalPoint (&main, *points.begin()).toFloat();
        target->mouseDown (mouseEventAt (*target, start, start, mods));
        // The first move repeats the press position, so a one-point list is a press, a move of no
        // distance and a release.
        for (auto point : points)
            target->mouseDrag (mouseEventAt (*target, target->getLocalPoint (&main, point).toFloat(), start, mods));
        target->mouseUp (mouseEventAt (*target, target->getLocalPoint (&main, *(points.end() - 1)).toFloat(), start, mods));
    }

    // Sends the sequence JUCE gives for a double-click: two full clicks, then mouseDoubleClick.
    // The lanes therefore see two presses before the double-click, and those must not leave an
    // edit or an undo step of their own.
    static void doubleClick (MainComponent& main, juce::Point<int> at)
    {
        auto* target = main.getComponentAt (at);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (&main, at).toFloat();
        for (int i = 0; i < 2; ++i)
        {
            target->mouseDown (mouseEventAt (*target, local, local));
            target->mouseUp (mouseEventAt (*target, local, local));
        }
        target->mouseDoubleClick (mouseEventAt (*target, local, local));
    }

    // A row's end: the right edge of its last step, on the first page.
    static juce::Point<int> rowEnd (int part, int length)
    {
        // A juce::Rectangle's right edge lies just outside it, so one pixel is taken off to stay
        // within the last step. Length counts from 1: a row of 12 ends in the cell of index 11.
        return { PatternView::cellArea (part, length - 1).getRight() - 1, cellCentre (part, 0).y };
    }

    // Reads pattern A anew at each call, so the result is what the processor holds now and not
    // what the view is showing.
    StepValues valuesOf (int part, int s) const { return processor.patterns.get (0).step (part, s).values; }
};

using P = juce::Point<int>;
}

// Drives the lanes from a table. Every case starts from the same plain pattern and an empty undo
// history, and the whole pattern is compared afterwards, so a value written to a wrong step or
// part fails as well.
TEST_F (StepValuesView, ADragInEachValueLaneSetsTheSetStepsItPassesInOneUndoStep)
{
    processor.patterns.set (0, plainSteps());
    Window window (processor);
    auto& main = window.main();

    // Step counts from 0 here, while the case texts count from 1.
    struct Change { int step, value; };
    struct Case
    {
        const char* what;
        Lane lane;
        std::initializer_list<P> pointsFromTheFirstCell; // offsets from the centre of part A's step 1
        std::vector<Change> changes;                     // of part A; every other step keeps its values
    };
    // Columns lie 48 pixels apart, and y grows downwards, hence the minus for up. In the line case
    // the pointer jumps from step 1 at 100 to step 6 at 127 in one move. The steps between lie on
    // the straight line: 100 + 27/5 = 105.4 gives 105, then 110.8 gives 111 and 116.2 gives 116.
    // Step 5 would get 121.6 but is not set.
    const auto across = [] (int s, int up) { return P (48 * s, -up); };
    // One pixel is one unit for velocity and chance, counted from the press and not from the last
    // move: 50 down and then back to 30 down gives 100 - 30 = 70. Results stop at the lane's ends:
    // 100 + 60 gives 127, 100 - 150 gives a chance of 1. NUDGE needs four pixels a unit, so 12 up
    // is 3, and 100 down would be -25 but stops at -12.
    const Case cases[] = {
        { "velocity up by 20", Lane::velocity, { { 0, 0 }, { 0, -10 }, { 0, -20 } }, { { 0, 120 } } },
        { "velocity past the top", Lane::velocity, { { 0, 0 }, { 0, -60 } }, { { 0, 127 } } },
        { "velocity down and back up", Lane::velocity, { { 0, 50 }, { 0, 30 } }, { { 0, 70 } } },
        { "chance down by 30", Lane::chance, { { 0, 0 }, { 0, 30 } }, { { 0, 70 } } },
        { "chance past the bottom", Lane::chance, { { 0, 150 } }, { { 0, 1 } } },
        { "nudge up, four pixels a twenty-fourth", Lane::nudge, { { 0, -12 } }, { { 0, 3 } } },
        { "nudge as early as it goes", Lane::nudge, { { 0, 100 } }, { { 0, -12 } } },
        { "a line of velocities across, over the unset step 5", Lane::velocity, { across (5, 27) },
          { { 1, 105 }, { 2, 111 }, { 3, 116 }, { 5, 127 } } },
        { "across and back, each step passed takes the pointer's value", Lane::velocity,
          { across (1, 10), across (3, 30), across (2, 40) }, { { 1, 110 }, { 2, 127 }, { 3, 127 } } },
        { "a press without a move changes nothing", Lane::chance, { { 0, 0 } }, {} },
    };
    for (const auto& c : cases)
    {
        processor.patterns.set (0, plainSteps());
        // Cleared after the pattern is put back, so that what can be undone next is this case's
        // drag alone. Choosing the lane comes later and must add nothing, or the case without
        // changes would find something to undo.
        processor.undoManager.clearUndoHistory();
        window.tick();
        showLane (window, c.lane);

        std::vector<P> points;
        for (auto offset : c.pointsFromTheFirstCell)
            points.push_back (cellCentre (0, 0) + offset);
        // The press is at the centre of step 1 even where a case's first offset lies elsewhere.
        // That is why dragWith is not used: it presses at its first point, and { 0, 50 } would
        // then count as no movement.
        auto* target = main.getComponentAt (cellCentre (0, 0));
        const auto start = target->getLocalPoint (&main, cellCentre (0, 0)).toFloat();
        target->mouseDown (mouseEventAt (*target, start, start));
        for (auto point : points)
            target->mouseDrag (mouseEventAt (*target, target->getLocalPoint (&main, point).toFloat(), start));
        target->mouseUp (mouseEventAt (*target, target->getLocalPoint (&main, points.back()).toFloat(), start));

        // The expected pattern is built from the same plain steps with the listed changes written
        // in, so steps left out of the list must come through untouched.
        auto expected = plainSteps();
        for (const auto& change : c.changes)
        {
            auto s = expected.step (0, change.step);
            StepLanes::setValue (c.lane, s.values, change.value);
            expected.setStep (0, change.step, s);
        }
        EXPECT_EQ (processor.patterns.get (0), expected) << c.what;

        // A gesture that changes nothing must not leave an empty undo step, which would cost the
        // user an undo without effect.
        if (c.changes.empty())
        {
            EXPECT_FALSE (processor.undoManager.canUndo()) << c.what;
            continue;
        }
        // A single undo must take back the whole gesture, however many moves it had and however
        // many steps it passed.
        processor.undoManager.undo();
        EXPECT_EQ (processor.patterns.get (0), plainSteps()) << c.what << ": one undo step";
        processor.undoManager.redo();
        EXPECT_EQ (processor.patterns.get (0), expected) << c.what << ": redone";
    }

    // A step that is not set takes no value, in any lane.
    processor.patterns.set (0, plainSteps());
    window.tick();
    // Index 4 is the unset step. dismissAllActiveMenus returns true if a menu was open, so it also
    // proves that the press and the double-click opened none in the CONDITION lane.
    for (const auto lane : { Lane::velocity, Lane::chance, Lane::nudge, Lane::condition, Lane::morph })
    {
        showLane (window, lane);
        drag (main, { cellCentre (0, 4), cellCentre (0, 4) + P (0, -30) });
        doubleClick (main, cellCentre (0, 4));
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu for an unset step";
        EXPECT_EQ (processor.patterns.get (0), plainSteps()) << StepLanes::nameOf (lane);
    }
}

// Holds a drag halfway to look at the cell, then resets lane after lane. The steps carry values
// unlike the defaults, so a reset that touched a neighbouring value would show.
TEST_F (StepValuesView, TheValueShowsWhileDraggedAndDoubleClickReturnsTheDefault)
{
    auto pattern = plainSteps();
    for (int s : { 0, 1, 2 })
    {
        auto step = pattern.step (0, s);
        // In order: chance, condition, velocity, nudge. The morph is left out and keeps its
        // default.
        step.values = { 40, *StepCondition::ratio (1, 4), 30, -5 };
        pattern.setStep (0, s, step);
    }
    processor.patterns.set (0, pattern);
    Window window (processor);
    auto& main = window.main();

    // While the pointer holds it, the cell shows its number in white.
    showLane (window, Lane::velocity);
    // The events go to the grid by hand because the drag helpers release at the end, and here the
    // cell must be looked at before the release.
    auto* grid = &window.grid();
    const auto start = grid->getLocalPoint (&main, cellCentre (0, 1)).toFloat();
    grid->mouseDown (mouseEventAt (*grid, start, start));
    grid->mouseDrag (mouseEventAt (*grid, start.translated (0.0f, -20.0f), start));
    // Takes a new snapshot at each call, so the same search works before and after the release.
    // One pixel close enough to white is enough, whatever the shape of the digits.
    const auto whiteIn = [&main] (juce::Rectangle<int> area)
    {
        const auto image = drawing::snapshot (main);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (near (image.getPixelAt (x, y), juce::Colours::white, 40))
                    return true;
        return false;
    };
    // The pattern already holds the value before the release: 30, moved up by 20 pixels, is 50.
    EXPECT_EQ (valuesOf (0, 1).velocity, 50);
    EXPECT_TRUE (whiteIn (PatternView::cellArea (0, 1))) << "the value while dragged";
    grid->mouseUp (mouseEventAt (*grid, start.translated (0.0f, -20.0f), start));
    EXPECT_FALSE (whiteIn (PatternView::cellArea (0, 1))) << "gone when let go";

    struct Case { Lane lane; int step; std::function<bool (const StepValues&)> isDefault; };
    // The first three cases work on step 1 one after the other. Each also checks a value that has
    // not been reset yet: after VELOCITY the chance is still 40, after CHANCE the nudge still -5,
    // after NUDGE the condition still 1:4.
    const Case cases[] = {
        { Lane::velocity, 0, [] (const StepValues& v) { return v.velocity == 100 && v.chance == 40; } },
        { Lane::chance, 0, [] (const StepValues& v) { return v.chance == 100 && v.nudge == -5; } },
        { Lane::nudge, 0, [] (const StepValues& v) { return v.nudge == 0 && v.condition == *StepCondition::ratio (1, 4); } },
        { Lane::condition, 2, [] (const StepValues& v) { return v.condition == StepCondition {} && v.velocity == 30; } },
    };
    for (const auto& c : cases)
    {
        showLane (window, c.lane);
        const auto before = processor.patterns.get (0);
        doubleClick (main, cellCentre (0, c.step));
        EXPECT_TRUE (c.isDefault (valuesOf (0, c.step))) << StepLanes::nameOf (c.lane);
        processor.undoManager.undo();
        EXPECT_EQ (processor.patterns.get (0), before) << StepLanes::nameOf (c.lane) << " undone";
        // Redone so that the resets pile up on step 1 and the next case starts from them.
        processor.undoManager.redo();
    }
}

// Opens both menus by pointer to see that they appear, then builds the condition menu directly to
// read and choose its items without a menu on screen.
TEST_F (StepValuesView, TheConditionLaneOpensAMenuOfTheConditionsAndTheLaneButtonAMenuOfTheLanes)
{
    processor.patterns.set (0, plainSteps());
    Window window (processor);
    auto& main = window.main();
    auto& laneButton = window.button ("Lane");
    EXPECT_EQ (laneButton.getBounds(), juce::Rectangle<int> (770, 12, 80, 24));
    EXPECT_EQ (laneButton.getButtonText(), "TRIG") << "TRIG by default";
    click (laneButton);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the lanes' menu";
    showLane (window, Lane::condition);
    EXPECT_EQ (laneButton.getButtonText(), "CONDITION");

    // Opening the menu is not yet an edit: the pattern must stay equal until an item is chosen.
    press (main, cellCentre (0, 2));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a click on a set step opens the menu";
    EXPECT_EQ (processor.patterns.get (0), plainSteps()) << "without an edit";

    // Every condition is offered once; the step's own is ticked.
    std::vector<juce::String> offered;
    const auto menu = window.view().createConditionMenu (0, 2);
    // The true makes the iterator go down into submenus. An item that opens a submenu is a heading
    // and no choice, so it is skipped.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr)
            offered.push_back (it.getItem().text);
    // Ratios run from 1:n to n:n for n from 2 to 8, which makes 2 + 3 + 4 + 5 + 6 + 7 + 8 = 35,
    // and 42 items in all.
    EXPECT_EQ (offered.size(), (size_t) (1 + 35 + 6)) << "ALWAYS, the ratios 1:2 to 8:8, and six more";
    for (const auto* text : { "ALWAYS", "1:2", "3:4", "8:8", "FILL", "NOT FILL", "FIRST", "NOT FIRST", "PREV", "NOT PREV" })
        EXPECT_NE (std::find (offered.begin(), offered.end(), text), offered.end()) << text;

    struct Case { const char* chosen; StepCondition expected; };
    // ALWAYS is the default condition, hence the empty braces. It comes last so that the undo
    // after the loop has PREV to go back to.
    const Case cases[] = {
        { "3:4", *StepCondition::ratio (3, 4) },
        { "NOT FILL", { StepCondition::Type::notFill, 1, 1 } },
        { "PREV", { StepCondition::Type::prev, 1, 1 } },
        { "ALWAYS", {} },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (choose (window.view().createConditionMenu (0, 2), c.chosen)) << c.chosen;
        EXPECT_EQ (valuesOf (0, 2).condition, c.expected) << c.chosen;
        bool ticked = false;
        // The tick is set when a menu is built, so the menu must be built again after the choice
        // to show it.
        const auto after = window.view().createConditionMenu (0, 2);
        for (juce::PopupMenu::MenuItemIterator it (after, true); it.next();)
            ticked = ticked || (it.getItem().text == c.chosen && it.getItem().isTicked);
        EXPECT_TRUE (ticked) << c.chosen;
    }
    processor.undoManager.undo();
    EXPECT_EQ (valuesOf (0, 2).condition.type, StepCondition::Type::prev) << "each choice one undo step";
}

// The presses act on the step under the ring, which starts on part A's step 1, and build on one
// another, so the order of the table matters.
TEST_F (StepValuesView, KeysChangeTheValueUnderTheRingInTheLaneShown)
{
    auto pattern = plainSteps();
    auto first = pattern.step (0, 0);
    // 124 lies less than one key step below the top: 124 + 8 would be 132 and must stop at 127,
    // and the next press down then gives 119, not 124.
    first.values.velocity = 124;
    pattern.setStep (0, 0, first);
    processor.patterns.set (0, pattern);
    Window window (processor);
    auto& grid = window.focusedGrid();
    ASSERT_TRUE (grid.hasKeyboardFocus (false));

    // Returns whether the grid took the key. A key it refuses would be passed on to the parent
    // component.
    const auto shiftKey = [&grid] (int code) { return grid.keyPressed (juce::KeyPress (code, juce::ModifierKeys::shiftModifier, 0)); };
    const auto up = juce::KeyPress::upKey, down = juce::KeyPress::downKey;
    struct Press { Lane lane; int code; std::function<bool (const StepValues&)> after; const char* what; };
    const Press presses[] = {
        { Lane::velocity, up, [] (const StepValues& v) { return v.velocity == 127; }, "velocity up by 8, to the top" },
        { Lane::velocity, down, [] (const StepValues& v) { return v.velocity == 119; }, "and down by 8" },
        { Lane::chance, down, [] (const StepValues& v) { return v.chance == 95; }, "chance down by 5" },
        { Lane::nudge, up, [] (const StepValues& v) { return v.nudge == 1; }, "nudge by one" },
        { Lane::condition, up, [] (const StepValues& v) { return v.condition == *StepCondition::ratio (1, 2); }, "ALWAYS to 1:2" },
        { Lane::condition, up, [] (const StepValues& v) { return v.condition == *StepCondition::ratio (2, 2); }, "to 2:2" },
        { Lane::condition, down, [] (const StepValues& v) { return v.condition == *StepCondition::ratio (1, 2); }, "back to 1:2" },
    };
    for (const auto& p : presses)
    {
        showLane (window, p.lane);
        EXPECT_TRUE (shiftKey (p.code)) << p.what;
        EXPECT_TRUE (p.after (valuesOf (0, 0))) << p.what;
    }
    // Takes back just the last press, from 1:2 to the 2:2 before it.
    processor.undoManager.undo();
    EXPECT_EQ (valuesOf (0, 0).condition, *StepCondition::ratio (2, 2)) << "a key, one undo step";

    // On a step that is not set, the keys change nothing; in TRIG Shift with
    // up and down moves the ring as the arrows do.
    const auto before = processor.patterns.get (0);
    showLane (window, Lane::velocity);
    // Four moves right take the ring from index 0 to index 4, the unset step.
    grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    grid.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    shiftKey (up);
    EXPECT_EQ (processor.patterns.get (0), before) << "step 5 is not set";
    showLane (window, Lane::trig);
    // In TRIG this moves the ring from part A to part B in the same column. Space then sets the
    // step there. Part B had nothing but its first step set, so a trigger at index 4 can come from
    // this key press alone.
    shiftKey (down);
    grid.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (processor.patterns.getStep (0, 1, 4, Flag::trigger)) << "the ring went down a part";

    // Keyboard focus needs a component on the desktop, so the editor is taken off it again before
    // the window goes out of scope.
    window.editor->removeFromDesktop();
}

// First edits the morph of step 1 by drag, key and double-click, then compares pixels of step 2,
// which has a morph of its own, and step 3, which follows the knob.
TEST_F (StepValuesView, TheMorphLaneSetsAStepsOwnMorphOrLeavesTheStepToTheKnob)
{
    auto pattern = plainSteps();
    auto second = pattern.step (0, 1);
    // Left alone by the edits below, and used for the drawing at the end.
    second.values.morph = 60;
    pattern.setStep (0, 1, second);
    processor.patterns.set (0, pattern);
    Window window (processor);
    auto& main = window.main();
    auto& grid = window.focusedGrid();
    showLane (window, Lane::morph);
    EXPECT_EQ (window.button ("Lane").getButtonText(), "MORPH");
    ASSERT_EQ (valuesOf (0, 0).morph, StepValues::noMorph) << "a step follows the knob until given a morph";

    // One after the other on part A's step 1, each one undo step. The knob's
    // lies below 0: a drag to the bottom, Shift+Down from 0 and a double-click
    // go back to it.
    const auto shiftKey = [&grid] (int code) { grid.keyPressed (juce::KeyPress (code, juce::ModifierKeys::shiftModifier, 0)); };
    const auto centre = cellCentre (0, 0);
    struct Edit { const char* what; std::function<void()> make; int morph; };
    // For a drag the knob's place counts as one below 0: 41 pixels up gives 40, and 61 gives 60.
    // The edits build on each other, so "past the top" starts at 40 and would reach 140. A key
    // does not step by 5 from the knob's but goes to 0 first, and from 0 down it goes back to the
    // knob's rather than to a negative morph.
    const Edit edits[] = {
        { "up by 41 pixels from the knob's", [&] { drag (main, { centre, centre + P (0, -41) }); }, 40 },
        { "past the top", [&] { drag (main, { centre, centre + P (0, -100) }); }, 100 },
        { "to the bottom: the knob's again", [&] { drag (main, { centre, centre + P (0, 200) }); }, StepValues::noMorph },
        { "Shift+Up from the knob's", [&] { shiftKey (juce::KeyPress::upKey); }, 0 },
        { "Shift+Up", [&] { shiftKey (juce::KeyPress::upKey); }, 5 },
        { "Shift+Down", [&] { shiftKey (juce::KeyPress::downKey); }, 0 },
        { "Shift+Down from 0: the knob's", [&] { shiftKey (juce::KeyPress::downKey); }, StepValues::noMorph },
        { "up by 61 pixels", [&] { drag (main, { centre, centre + P (0, -61) }); }, 60 },
        { "a double-click: the knob's", [&] { doubleClick (main, centre); }, StepValues::noMorph },
    };
    // Holds the morph the previous edit left, which is what an undo must bring back.
    int before = StepValues::noMorph;
    for (const auto& e : edits)
    {
        e.make();
        EXPECT_EQ (valuesOf (0, 0).morph, e.morph) << e.what;
        processor.undoManager.undo();
        EXPECT_EQ (valuesOf (0, 0).morph, before) << e.what << ": undone";
        processor.undoManager.redo();
        before = e.morph;
    }
    EXPECT_EQ (valuesOf (0, 0).velocity, 100) << "the other values stay";
    window.editor->removeFromDesktop();

    // MORPH draws a bar as high as the morph and a dash for the knob's; TRIG
    // marks a step's own morph with a thin bar as high up its left edge.
    const auto colours = StepLanes::coloursOf (main.getPartColour (0), false);
    // In a value lane the cell behind the bar is the trigger colour at 40 % brightness.
    const auto valueBackground = colours.trigger.withMultipliedBrightness (0.4f);
    const auto own = PatternView::cellArea (0, 1), knobs = PatternView::cellArea (0, 2);
    const auto barTop = own.getBottom() - 10; // 60 % of 17 pixels
    struct Point { const char* what; P at; juce::Colour expected; };
    // The points lie one pixel inside the bar's top and two above it, so that rounding at the edge
    // cannot decide the result.
    const Point morphLane[] = {
        { "the bar", { own.getCentreX(), barTop + 1 }, colours.trigger },
        { "above the bar", { own.getCentreX(), barTop - 2 }, valueBackground },
        { "the knob's dash", knobs.getCentre(), colours.trigger },
        { "above the dash", knobs.getCentre() + P (0, -4), valueBackground },
    };
    // The mark is looked for at the cell's first two columns of pixels and must be gone by the
    // fourth. The rest of the cell keeps the full trigger colour because the step has its default
    // velocity and chance.
    const Point trigLane[] = {
        { "the mark", { own.getX(), own.getBottom() - 1 }, juce::Colours::white },
        { "the mark's top", { own.getX() + 1, barTop + 1 }, juce::Colours::white },
        { "above the mark", { own.getX(), barTop - 2 }, colours.trigger },
        { "beside the mark", { own.getX() + 3, own.getBottom() - 1 }, colours.trigger },
        { "no mark for the knob's", { knobs.getX(), knobs.getBottom() - 1 }, colours.trigger },
    };
    for (const auto& [lane, points] : { std::pair { Lane::morph, std::vector<Point> (std::begin (morphLane), std::end (morphLane)) },
                                        std::pair { Lane::trig, std::vector<Point> (std::begin (trigLane), std::end (trigLane)) } })
    {
        showLane (window, lane);
        const auto image = drawing::snapshot (main);
        for (const auto& p : points)
            EXPECT_TRUE (near (image.getPixelAt (p.at.x, p.at.y), p.expected)) << StepLanes::nameOf (lane) << ": " << p.what;
    }
}

// Follows one row length through drags, undo and redo, then checks in a snapshot that rows of
// different lengths wrap on their own while the pattern plays.
TEST_F (StepValuesView, ARowTakesItsOwnLengthByItsEndOrAnAltDragAndPlaysItsOwnPlayhead)
{
    processor.patterns.set (0, plainSteps());
    Window window (processor);
    auto& main = window.main();
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The lengths of parts A to D. 0 means that the row has none of its own and follows the
    // pattern's.
    const auto rowLengths = [this]
    {
        std::vector<int> lengths;
        for (int part = 0; part < 4; ++part)
            lengths.push_back (processor.patterns.get (0).rowLengths[(size_t) part]);
        return lengths;
    };

    struct Case { const char* what; juce::ModifierKeys mods; std::initializer_list<P> points; std::vector<int> after; };
    // Each case grabs a row's end where the cases before it left it, so they cannot be reordered.
    // The cell under the pointer becomes the last one: index 11 gives a length of 12. The row is
    // the one pressed, so the drag that wanders into another row's height still changes A.
    // Dragging C out to 16, the pattern's length, stores 0 and not 16.
    const Case cases[] = {
        { "C's end dragged to step 12", left, { rowEnd (2, 16), cellCentre (2, 14), cellCentre (2, 11) }, { 0, 0, 12, 0 } },
        { "C's end, now at 12, to step 7", left, { rowEnd (2, 12), cellCentre (2, 6) }, { 0, 0, 7, 0 } },
        { "Alt-press on D's step 5", alt, { cellCentre (3, 4) }, { 0, 0, 7, 5 } },
        { "Alt-drag along A to step 3, in another row's height", alt, { cellCentre (0, 8), cellCentre (5, 2) }, { 3, 0, 7, 5 } },
        { "C back to the pattern's length follows it", left, { rowEnd (2, 7), cellCentre (2, 15) }, { 3, 0, 0, 5 } },
    };
    for (const auto& c : cases)
    {
        dragWith (main, c.mods, c.points);
        EXPECT_EQ (rowLengths(), c.after) << c.what;
        window.tick();
    }
    // Dragging across cells in TRIG must not set or clear triggers on the way.
    EXPECT_EQ (processor.patterns.get (0).parts, plainSteps().parts) << "no step changed";
    EXPECT_EQ (processor.patterns.rowLengthOf (0, 0), 3);

    // Runs i from 4 down to 1: undoing case i must bring back what case i - 1 left. The first case
    // is not undone, so there are four undos, and the redo after the loop restores the second
    // case.
    for (auto i = std::size (cases); i-- > 1;)
    {
        processor.undoManager.undo();
        EXPECT_EQ (rowLengths(), cases[i - 1].after) << "undo of " << cases[i].what;
    }
    processor.undoManager.redo();
    EXPECT_EQ (rowLengths(), cases[1].after);

    // Playing, in the pattern's 14th step: a row of 5 is in its 4th, a row
    // of 7 in its 7th.
    processor.patterns.setRowLength (0, 2, 7);
    processor.patterns.setRowLength (0, 3, 5);
    window.tick();
    click (window.button ("Play"));
    // Thirteen whole steps of 12, and 1 more to be inside the fourteenth, index 13. A row of 5 is
    // then at 13 mod 5 = 3, its 4th step, and a row of 7 at 13 mod 7 = 6, its 7th.
    render (12 * 13 + 1);
    window.tick();
    const auto image = drawing::snapshot (main);
    // The playhead is a translucent white laid over the cell, so the expected colour depends on
    // what lies beneath. The cells looked at are unset, which makes that the empty cell's colour.
    const auto playheadOver = [] (juce::Colour c) { return c.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 56)); };
    struct Pixel { const char* what; P at; juce::Colour expected; };
    const Pixel pixels[] = {
        { "the pattern's playhead, in a row of the pattern's length", cellCentre (5, 13), playheadOver (emptyCell) },
        { "row D of 5 at its 4th step", cellCentre (3, 3), playheadOver (emptyCell) },
        { "row D not at the pattern's step", cellCentre (3, 13), emptyCell.overlaidWith (background.withAlpha ((juce::uint8) 166)) },
        { "row C of 7 at its 7th step", cellCentre (2, 6), playheadOver (emptyCell) },
    };
    for (const auto& p : pixels)
        EXPECT_TRUE (near (image.getPixelAt (p.at.x, p.at.y), p.expected)) << p.what;
}

// Checks the switch from three sides: the pointer, a host changing the parameter, and the undo
// history.
TEST_F (StepValuesView, FillIsHeldLatchedLearnableAndShowsTheHostsAutomation)
{
    Window window (processor);
    auto& fill = window.button ("Fill");
    EXPECT_EQ (fill.getBounds(), juce::Rectangle<int> (706, 12, 50, 24));
    EXPECT_EQ (fill.getComponentID(), ParameterIds::fillSwitch);
    EXPECT_EQ (dynamic_cast<velmorin::MIDITarget*> (&fill)->paramID, ParameterIds::fillSwitch) << "learnable";
    const auto fillOn = [this] { return plainValue (processor, ParameterIds::fillSwitch) > 0.5f; };
    const auto at = fill.getLocalBounds().getCentre().toFloat();
    // The left button is added to whatever modifiers a move asks for. The call goes through
    // juce::Component because juce::Button declares its mouse handlers protected.
    const auto mouse = [&fill, at] (bool down, juce::ModifierKeys mods)
    {
        mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        auto& component = static_cast<juce::Component&> (fill);
        down ? component.mouseDown (mouseEventAt (fill, at, at, mods)) : component.mouseUp (mouseEventAt (fill, at, at, mods));
    };

    struct Move { const char* what; bool down; juce::ModifierKeys mods; bool on; };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // A plain press is on for as long as it is held. With Shift the press toggles and the release
    // leaves the state alone, so the second Shift-click is what turns it off. The moves follow on
    // from each other.
    const Move moves[] = {
        { "held", true, {}, true },       { "let go", false, {}, false },
        { "Shift-click", true, shift, true }, { "latched after", false, shift, true },
        { "Shift-click again", true, shift, false }, { "off after", false, shift, false },
    };
    for (const auto& s : moves)
    {
        mouse (s.down, s.mods);
        EXPECT_EQ (fillOn(), s.on) << s.what;
        // Checked without a tick in between, so the button must light from the press itself and
        // not from the next refresh.
        EXPECT_EQ (fill.getToggleState(), s.on) << s.what << ", lit at once";
    }

    // Alt-click opens the learn menu and leaves the switch.
    mouse (true, juce::ModifierKeys::altModifier);
    mouse (false, juce::ModifierKeys::altModifier);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_FALSE (fillOn());

    // The tree, which holds the undo history, follows the parameter on a timer.
    const auto treeFollows = [this] (bool on)
    {
        runMessageLoopUntil (3000, [this, on]
                             { return ((float) processor.parameters.getParameterAsValue (ParameterIds::fillSwitch).getValue() > 0.5f) == on; });
    };

    // A host's automation lights it within a tick, and the button draws lit.
    for (const auto automated : { true, false })
    {
        setPlainValue (processor, ParameterIds::fillSwitch, automated ? 1.0f : 0.0f);
        treeFollows (automated);
        window.tick();
        EXPECT_EQ (fill.getToggleState(), automated);
        const auto image = drawing::snapshot (window.main());
        // A point near the left edge at half height. It must match the lit colour when on and must
        // not when off.
        EXPECT_EQ (near (image.getPixelAt (fill.getX() + 4, fill.getBounds().getCentreY()), lit), automated);
    }

    // A latch is an edit the undo history takes back.
    processor.undoManager.clearUndoHistory();
    mouse (true, shift);
    mouse (false, shift);
    treeFollows (true);
    ASSERT_TRUE (fillOn());
    processor.undoManager.undo();
    EXPECT_FALSE (fillOn());
}

// Carries one step with values of its own through the menu commands in turn, each working on the
// result of the one before.
TEST_F (StepValuesView, TheEditMenuCarriesStepValuesAndRowLengths)
{
    auto pattern = plainSteps();
    auto step = pattern.step (0, 1);
    step.values = { 30, { StepCondition::Type::notFirst, 1, 1 }, 70, 4 };
    pattern.setStep (0, 1, step);
    pattern.rowLengths[1] = 6;
    processor.patterns.set (0, pattern);
    Window window (processor);
    auto& view = window.view();

    EXPECT_TRUE (choose (view.createEditMenu(), "COPY"));
    click (window.button ("Pattern B"));
    EXPECT_TRUE (choose (view.createEditMenu(), "PASTE"));
    // Compares whole patterns, so the row lengths must be pasted along with the steps.
    EXPECT_EQ (processor.patterns.get (1), pattern);

    EXPECT_TRUE (choose (view.createEditMenu(), "SHIFT RIGHT"));
    EXPECT_EQ (processor.patterns.get (1).step (0, 2), step) << "the values move with the step";
    EXPECT_TRUE (choose (view.createEditMenu(), "DOUBLE"));
    // Doubling repeats the 16 steps after themselves, so the step at index 2 is also at 2 + 16 =
    // 18. A row's own length is not doubled and stays 6.
    EXPECT_EQ (processor.patterns.get (1).step (0, 18), step);
    EXPECT_EQ (processor.patterns.get (1).rowLengths[1], 6);

    EXPECT_TRUE (choose (view.createEditMenu(), "CLEAR"));
    PatternBank::Pattern empty;
    // CLEAR empties the steps but keeps the pattern's length, which DOUBLE has just made 32.
    empty.length = 32;
    EXPECT_EQ (processor.patterns.get (1), empty) << "values and row lengths cleared";

    // A trigger turned off leaves nothing of its values for the next one.
    click (window.button ("Pattern A"));
    // The first press turns the set step off, the second turns it on again. It must come back with
    // default values, not the 30, 70 and 4 it had.
    press (window.main(), cellCentre (0, 1));
    press (window.main(), cellCentre (0, 1));
    EXPECT_EQ (processor.patterns.get (0).step (0, 1), (Step { true, false, false, {} }));
}

// Builds one pattern with a part or two for each lane's drawing, then compares single pixels lane
// by lane. Values not under test stay at their defaults so that they cannot change the colour
// looked at.
TEST_F (StepValuesView, LanesDrawTheValuesAndTrigMarksWhatWillNotAlwaysPlay)
{
    PatternBank::Pattern pattern;
    const auto set = [&pattern] (int part, int s, StepValues values, bool accent = false)
    {
        pattern.setStep (part, s, Step { true, accent, false, values });
    };
    // The full value, about a half, about a quarter, and the least a lane allows, for both kinds
    // of bar.
    const int velocities[] { 127, 64, 32, 1 };
    const int chances[] { 100, 50, 25, 1 };
    for (int i = 0; i < 4; ++i)
    {
        // Columns 1 to 4, so the last one falls on a beat and the bars are checked in both shades.
        // Part A varies the velocity, part B the chance.
        set (0, 1 + i, { 100, {}, (std::uint8_t) velocities[i], 0 });
        set (1, 1 + i, { (std::uint8_t) chances[i], {}, 100, 0 });
    }
    set (2, 1, { 100, {}, 100, 12 });
    set (2, 2, { 100, {}, 100, -12 });
    set (3, 1, { 100, { StepCondition::Type::fill, 1, 1 }, 100, 0 });
    set (4, 1, { 50, {}, 100, 0 });   // TRIG: half its chance
    set (4, 2, { 100, {}, 50, 0 });   // TRIG: a quieter step
    set (4, 3, { 100, *StepCondition::ratio (1, 4), 100, 0 });
    set (4, 5, { 100, {}, 100, 12 }); // TRIG: nudged late
    pattern.setStep (5, 0, Step { true, false, false, {} });
    pattern.setStep (5, 7, Step { true, false, false, {} });
    // Step 8 of this row is set but lies past its end at 6: it must be drawn dimmed and not be
    // left out.
    pattern.rowLengths[5] = 6;
    processor.patterns.set (0, pattern);
    Window window (processor);
    auto& main = window.main();
    // Every fourth column has its own shade, so a colour must be asked for by column as well as by
    // part.
    const auto colours = [&main] (int part, int column) { return StepLanes::coloursOf (main.getPartColour (part), column % 4 == 0); };
    const auto valueBackground = [&] (int part, int column) { return colours (part, column).trigger.withMultipliedBrightness (0.4f); };
    const auto pixel = [&main] (const juce::Image& image, P at) { return image.getPixelAt (at.x, at.y); };

    // The bars of the VELOCITY and CHANCE lanes: a value's share of the cell's
    // 17 pixels, from the bottom, to within a pixel.
    for (const auto lane : { Lane::velocity, Lane::chance })
    {
        showLane (window, lane);
        const auto image = drawing::snapshot (main);
        const auto part = lane == Lane::velocity ? 0 : 1;
        for (int i = 0; i < 4; ++i)
        {
            const auto cell = PatternView::cellArea (part, 1 + i);
            const auto proportion = lane == Lane::velocity ? velocities[i] / 127.0f : chances[i] / 100.0f;
            // Velocity 64 is 17 * 64 / 127 = 8.6 pixels, so the top lies 9 above the bottom edge.
            // A value of 1 is less than a fifth of a pixel and rounds to no height at all, yet the
            // check on the bottom pixel below still wants the bar visible there.
            const auto top = (int) std::lround ((float) cell.getBottom() - 17.0f * proportion);
            const auto x = cell.getCentreX();
            const auto what = StepLanes::nameOf (lane) + " " + juce::String (i);
            EXPECT_TRUE (near (pixel (image, { x, cell.getBottom() - 1 }), colours (part, 1 + i).trigger)) << what;
            // A full bar leaves no room above it, and the bar of value 1 has no second pixel below
            // its top, so those checks are left out where the point would fall outside the cell or
            // the bar.
            if (top - 2 >= cell.getY())
            {
                EXPECT_TRUE (near (pixel (image, { x, top - 2 }), valueBackground (part, 1 + i))) << what << ": above the bar";
            }
            if (top + 1 < cell.getBottom())
            {
                EXPECT_TRUE (near (pixel (image, { x, top + 1 }), colours (part, 1 + i).trigger)) << what << ": the bar's top";
            }
        }
        EXPECT_TRUE (near (pixel (image, cellCentre (0, 6)), emptyCell)) << "an unset step stays dark";
    }

    // NUDGE: a tick near the right edge for the latest, the left for the earliest.
    showLane (window, Lane::nudge);
    {
        const auto image = drawing::snapshot (main);
        // 12 and -12 are the ends of the nudge's range. The two points mirror each other, and each
        // cell is also checked away from its tick, so a tick drawn on the wrong side fails.
        const auto late = PatternView::cellArea (2, 1), early = PatternView::cellArea (2, 2);
        const auto tick = colours (2, 1).accent.brighter (0.6f);
        EXPECT_TRUE (near (pixel (image, { late.getRight() - 4, late.getCentreY() }), tick)) << "late";
        EXPECT_TRUE (near (pixel (image, { late.getX() + 3, late.getCentreY() }), valueBackground (2, 1)));
        EXPECT_TRUE (near (pixel (image, { early.getX() + 3, early.getCentreY() }), tick)) << "early";
        EXPECT_TRUE (near (pixel (image, { early.getCentreX() + 8, early.getCentreY() }), valueBackground (2, 2)));
    }

    // TRIG: chance fills the cell from the bottom as far as it goes, a
    // condition cuts a white corner, a quieter step is dimmer, a nudge a tick
    // at the foot; a short row's steps past its end are dimmed as past the
    // pattern's length, and its end is marked in the gap.
    showLane (window, Lane::trig);
    const auto image = drawing::snapshot (main);
    // One colour serves columns 1, 2, 3 and 5 of this part, as none of them is on a beat.
    const auto trigger = colours (4, 1).trigger;
    const auto cellOf = [] (int part, int s) { return PatternView::cellArea (part, s); };
    // The background laid at 166 of 255 over the cell, the same dimming for set and empty steps.
    const auto dimmed = [] (juce::Colour c) { return c.overlaidWith (background.withAlpha ((juce::uint8) 166)); };
    struct Case { const char* what; P at; juce::Colour expected; };
    // Brightness runs from 0.45 up to 1 at the default velocity of 100, so 50 gives 0.45 + 0.55 *
    // 0.5 = 0.725. The dimming belongs to the row: column 6 is dimmed in the row of 6 and plain in
    // the row below. The end mark is read one pixel right of the last cell, where a row without a
    // length of its own shows bare background.
    const Case cases[] = {
        { "half a chance: the lower half", { cellOf (4, 1).getCentreX(), cellOf (4, 1).getBottom() - 3 }, trigger },
        { "half a chance: the upper half a shade", { cellOf (4, 1).getCentreX(), cellOf (4, 1).getY() + 3 },
          emptyCell.overlaidWith (trigger.withAlpha (0.35f)) },
        { "velocity 50: dimmer", cellCentre (4, 2), trigger.withMultipliedBrightness (0.45f + 0.55f * 0.5f) },
        { "a condition's corner", { cellOf (4, 3).getRight() - 2, cellOf (4, 3).getY() + 1 }, juce::Colours::white },
        { "below the corner, the step", { cellOf (4, 3).getRight() - 2, cellOf (4, 3).getBottom() - 2 }, trigger },
        { "the nudge's tick at the foot", { cellOf (4, 5).getRight() - 3, cellOf (4, 5).getBottom() - 1 }, juce::Colours::white },
        { "above the tick, the step", { cellOf (4, 5).getRight() - 3, cellOf (4, 5).getBottom() - 5 }, trigger },
        { "a plain step as before", cellCentre (5, 0), colours (5, 0).trigger },
        { "a short row's set step past its end", cellCentre (5, 7), dimmed (colours (5, 7).trigger) },
        { "a short row's empty step past its end", cellCentre (5, 6), dimmed (emptyCell) },
        { "the next row's step there, not dimmed", cellCentre (6, 6), emptyCell },
        { "the short row's end in the gap", { cellOf (5, 5).getRight() + 1, cellCentre (5, 5).y },
          background.overlaidWith (juce::Colours::white.withAlpha (0.8f)) },
        { "no end marked for a row of the pattern's length", { cellOf (6, 15).getRight() + 1, cellCentre (6, 15).y }, background },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (near (pixel (image, c.at), c.expected)) << c.what;
}
