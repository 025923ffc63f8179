/*
 * Draws one page of a pattern as a grid, parts down and steps across, and turns mouse and key
 * input into edits. Painting and the row end handles use the copy in shown, which show() replaces;
 * edits start from the owner's current pattern, change a copy of it and hand that back through
 * applyPattern(). A press starts at most one of three drags (flag, value or row length), which
 * mouseDrag() continues and mouseUp() ends. The newTransaction argument decides whether an edit
 * opens an undo step or joins the one under way, which is how a whole drag becomes one step.
 */
#include "PatternGrid.h"

namespace
{
const juce::Colour background (0xff191919);
const juce::Colour lit (0xff2660a4); // the toolkit's value colour
const juce::Colour quietNumber (0xff808080);

// The pitches include the gaps: 4 pixels between columns and 2 between rows. Part 2, column 3
// starts at x = 144, y = 18 + 38 = 56. Drawing and hit testing both rest on these numbers.
constexpr int columnPitch = 48, rowPitch = 19, cellWidth = 44, cellHeight = 17, headerHeight = 18;
constexpr int rowEndReach = 3; // how far into its last cell a row's end handle reaches
}

PatternGrid::PatternGrid (Owner& o, const std::array<juce::Colour, numParts>& colours) : owner (o), partColours (colours)
{
    setTitle ("Pattern Grid");
    setWantsKeyboardFocus (true);
    // An opaque component must fill its whole area itself; paint() does so with its first call.
    setOpaque (true);
}

juce::Rectangle<int> PatternGrid::cell (int part, int column)
{
    return { columnPitch * column, headerHeight + rowPitch * part, cellWidth, cellHeight };
}

juce::Rectangle<int> PatternGrid::columnArea (int column)
{
    return { columnPitch * column, 0, cellWidth, headerHeight + rowPitch * numParts - 2 };
}

int PatternGrid::numPages() const noexcept
{
    // One row longer than a page is enough for a second page, even if the pattern itself fits on
    // the first.
    auto longest = shown.length;
    for (int part = 0; part < numParts; ++part)
        longest = std::max (longest, shown.rowLengthOf (part));
    return longest > stepsPerPage ? 2 : 1;
}

//==============================================================================
void PatternGrid::show (const Pattern& pattern)
{
    if (pattern == shown)
        return;
    shown = pattern;
    repaint();
}

void PatternGrid::setPage (int newPage)
{
    if (newPage == page)
        return;
    page = newPage;
    repaint();
}

void PatternGrid::setLane (Lane newLane)
{
    if (newLane == lane)
        return;
    lane = newLane;
    // A value drag counts in the units of its lane, and dragValueTo() needs a lane that has a
    // range, so the drag cannot outlive a change of lane.
    valueDrag.reset();
    repaint();
}

// Part -1 stands for the step numbers, which follow the pattern's own step. The result is -1 if
// there is no playhead or it is on the other page.
int PatternGrid::playheadColumn (int part) const
{
    if (! playhead.has_value())
        return -1;
    const auto hasOwnLength = part >= 0 && shown.rowLengths[(size_t) part] > 0;
    // A row of its own length runs round on its own: at songStep 21 a row of 6 steps is at step 21
    // % 6 = 3, counted from 0.
    const auto step = hasOwnLength ? (int) (playhead->songStep % shown.rowLengthOf (part)) : playhead->step;
    const auto column = step - page * stepsPerPage;
    return column >= 0 && column < stepsPerPage ? column : -1;
}

void PatternGrid::showPlayhead (std::optional<Playhead> now)
{
    if (now == playhead)
        return;

    // The columns of the step numbers, whole; a row of its own length, where
    // it is elsewhere, cell by cell.
    std::array<int, numParts + 1> before {};
    // Gathered before playhead is replaced, since playheadColumn() reads it. Slot 0 belongs to the
    // step numbers, slot part + 1 to each row.
    for (int part = -1; part < numParts; ++part)
        before[(size_t) (part + 1)] = playheadColumn (part);
    playhead = now;
    const auto numbersWere = before[0], numbersAre = playheadColumn (-1);
    for (int part = -1; part < numParts; ++part)
    {
        const auto was = before[(size_t) (part + 1)], is = playheadColumn (part);
        if (was == is)
            continue;
        for (const auto column : { was, is })
        {
            if (part < 0 && column >= 0)
                repaint (columnArea (column));
            else if (column >= 0 && column != numbersWere && column != numbersAre)
                repaint (cell (part, column));
        }
    }
}

//==============================================================================
bool PatternGrid::flagIs (int part, int step, Flag flag) const
{
    const auto s = owner.currentPattern().step (part, step);
    return flag == Flag::trigger ? s.trigger : flag == Flag::accent ? s.accent : s.fill;
}

// The route of every change to a single step: copy the pattern, let the function change the step's
// record, write it back and pass the pattern on.
void PatternGrid::editStep (int part, int step, const std::function<void (Step&)>& edit, bool newTransaction)
{
    auto pattern = owner.currentPattern();
    auto s = pattern.step (part, step);
    edit (s);
    pattern.setStep (part, step, s);
    owner.applyPattern (pattern, newTransaction);
}

void PatternGrid::setFlag (int part, int step, Flag flag, bool on, bool newTransaction)
{
    // Accent and fill exist only on a set step, so turning one on sets the trigger too. Turning
    // the trigger off resets the whole record, with its accent, fill and values; turning accent or
    // fill off leaves the trigger as it was.
    editStep (part, step, [flag, on] (Step& s)
              {
                  if (flag == Flag::trigger && ! on)
                      s = {};
                  else
                      (flag == Flag::trigger ? s.trigger : flag == Flag::accent ? s.accent : s.fill) = on;
                  s.trigger = s.trigger || on;
              },
              newTransaction);
}

void PatternGrid::toggleFlag (int part, int step, Flag flag)
{
    setFlag (part, step, flag, ! flagIs (part, step, flag), true);
}

void PatternGrid::setCondition (int part, int step, const StepCondition& condition)
{
    editStep (part, step, [&condition] (Step& s)
              {
                  // A step that is not set keeps its standard record, so the choice is dropped.
                  if (s.trigger)
                      s.values.condition = condition;
              },
              true);
}

// Tells whether anything changed; the length drag uses this to know whether its undo step has been
// opened.
bool PatternGrid::setRowLength (int part, int length, bool newTransaction)
{
    auto pattern = owner.currentPattern();
    // A row as long as the pattern follows the pattern's length.
    const auto own = length == pattern.length ? 0 : length;
    if (pattern.rowLengths[(size_t) part] == own)
        return false;
    pattern.rowLengths[(size_t) part] = own;
    owner.applyPattern (pattern, newTransaction);
    return true;
}

//==============================================================================
std::optional<PatternGrid::Place> PatternGrid::cellAt (juce::Point<int> point) const
{
    const auto x = point.x, y = point.y - headerHeight;
    // Points in the gaps hit nothing: x = 46 lies past the 44 pixels of column 0, and x = 50 is in
    // column 1. Negative values are turned away first, as integer division rounds towards zero and
    // would put x = -3 in column 0.
    if (x < 0 || y < 0 || x % columnPitch >= cellWidth || y % rowPitch >= cellHeight)
        return std::nullopt;
    const auto column = x / columnPitch, part = y / rowPitch;
    if (column >= stepsPerPage || part >= numParts)
        return std::nullopt;
    return Place { part, page * stepsPerPage + column };
}

std::optional<int> PatternGrid::rowEndAt (juce::Point<int> point) const
{
    const auto y = point.y - headerHeight;
    if (y < 0 || y % rowPitch >= cellHeight || y / rowPitch >= numParts)
        return std::nullopt;
    const auto part = y / rowPitch;
    const auto column = shown.rowLengthOf (part) - 1 - page * stepsPerPage;
    if (column < 0 || column >= stepsPerPage)
        return std::nullopt;
    // The handle takes the last 3 pixels of the row's last cell and the gap after it. For column 5
    // the cell ends at 284, so x from 281 to 287 is on the handle.
    const auto end = cell (part, column).getRight();
    if (point.x < end - rowEndReach || point.x >= end + columnPitch - cellWidth)
        return std::nullopt;
    return part;
}

int PatternGrid::stepUnder (int x) const
{
    // Clamped to the page shown, so a drag past either edge stays at the outermost step and does
    // not turn the page.
    return page * stepsPerPage + juce::jlimit (0, stepsPerPage - 1, x / columnPitch);
}

void PatternGrid::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (rowEndAt (e.getPosition()).has_value() ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void PatternGrid::mouseDown (const juce::MouseEvent& e)
{
    flagDrag.reset();
    valueDrag.reset();
    lengthDrag.reset();

    // A row's end is taken by its handle, or anywhere along the row with Alt.
    if (const auto end = rowEndAt (e.getPosition()))
    {
        // Looked for before the cell, because the handle overlaps it. The press alone changes
        // nothing; the first change of the drag opens the undo step.
        lengthDrag = LengthDrag { *end, false };
        return;
    }

    const auto hit = cellAt (e.getPosition());
    if (! hit.has_value())
        return;
    moveCursor (hit->part, hit->step);

    // Tested before the other modifiers: on macOS a Ctrl click counts as a popup click, so fill is
    // reached with Command there.
    if (e.mods.isPopupMenu())
    {
        owner.showStepMenu (hit->part, hit->step);
        return;
    }
    if (e.mods.isAltDown())
    {
        // The press already sets the length. If that changed something, the drag joins its undo
        // step; if not, the drag's first change opens one.
        lengthDrag = LengthDrag { hit->part, setRowLength (hit->part, hit->step + 1, true) };
        return;
    }

    if (lane == Lane::trig)
    {
        const auto flag = e.mods.isCtrlDown() || e.mods.isCommandDown() ? Flag::fill
                          : e.mods.isShiftDown()                         ? Flag::accent
                                                                         : Flag::trigger;
        // The clicked cell decides for the whole drag: the cells passed take this state and are
        // not toggled one by one.
        const auto on = ! flagIs (hit->part, hit->step, flag);
        setFlag (hit->part, hit->step, flag, on, true);
        flagDrag = FlagDrag { hit->part, hit->step, flag, on };
        return;
    }

    // Steps that are not set take no value.
    const auto step = owner.currentPattern().step (hit->part, hit->step);
    if (! step.trigger)
        return;
    if (lane == Lane::condition)
    {
        owner.showConditionMenu (hit->part, hit->step);
        return;
    }
    // The lanes without a range, trig and condition, have returned above; dragValueTo() relies on
    // that when it dereferences the range.
    const auto value = StepLanes::valueOf (lane, step.values);
    valueDrag = ValueDrag { hit->part, hit->step, e.y, value, value, false };
    repaint (cell (hit->part, hit->step - page * stepsPerPage));
}

void PatternGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (lengthDrag.has_value())
    {
        // The drag's lengths share one undo step.
        if (setRowLength (lengthDrag->part, stepUnder (e.x) + 1, ! lengthDrag->changed))
            lengthDrag->changed = true;
        return;
    }
    if (valueDrag.has_value())
    {
        dragValueTo (e.getPosition());
        return;
    }
    if (! flagDrag.has_value())
        return;

    // Along the row of the click, every cell passed takes the click's new
    // state, in the same undo step.
    const auto step = stepUnder (e.x);
    // Goes cell by cell, because a fast pointer skips some between two events: from step 2 to an
    // event at step 5 it sets 3, 4 and 5.
    while (flagDrag->lastStep != step)
    {
        flagDrag->lastStep += step > flagDrag->lastStep ? 1 : -1;
        setFlag (flagDrag->part, flagDrag->lastStep, flagDrag->flag, flagDrag->on, false);
    }
}

// Up raises the value of the cell under the pointer from where the press
// found it; across the row, the set steps passed take a line of values from
// the last one to the new, all in one undo step.
void PatternGrid::dragValueTo (juce::Point<int> point)
{
    auto& drag = *valueDrag;
    const auto range = *StepLanes::rangeOf (lane);
    // Measured from the press and not from the last event, so rounding does not add up. At 2
    // pixels per unit, 10 pixels up add 5 to the start value.
    const auto value = juce::jlimit (range.min, range.max,
                                     drag.startValue + juce::roundToInt ((float) (drag.startY - point.y) / range.pixelsPerUnit));
    const auto step = stepUnder (point.x);
    if (step == drag.lastStep && value == drag.lastValue)
        return;

    const auto before = owner.currentPattern();
    auto pattern = before;
    const auto from = drag.lastStep;
    const auto span = std::abs (step - from);
    for (int i = 0; i <= span; ++i)
    {
        const auto s = from + (step > from ? i : -i);
        auto record = pattern.step (drag.part, s);
        if (! record.trigger)
            continue;
        // From step 4 at 10 to step 8 at 30, the steps get 10, 15, 20, 25 and 30; one that is not
        // set is skipped but still counts in the line. With no step crossed, the cell simply takes
        // the new value.
        const auto between = span == 0 ? value : drag.lastValue + juce::roundToInt ((float) ((value - drag.lastValue) * i) / (float) span);
        StepLanes::setValue (lane, record.values, between);
        pattern.setStep (drag.part, s, record);
    }
    // The number is drawn in the cell of lastStep, so the old cell has to be redrawn before
    // lastStep moves on.
    repaint (cell (drag.part, drag.lastStep - page * stepsPerPage));
    if (pattern != before)
    {
        // Only the first real change opens an undo step, so a press that changes nothing leaves
        // none behind.
        owner.applyPattern (pattern, ! drag.changed);
        drag.changed = true;
    }
    drag.lastStep = step;
    drag.lastValue = value;
}

void PatternGrid::mouseUp (const juce::MouseEvent&)
{
    // Takes the number off the cell. It needs the drag's place, so it comes before the reset; the
    // painting itself happens later, when the drag is gone.
    if (valueDrag.has_value())
        repaint (cell (valueDrag->part, valueDrag->lastStep - page * stepsPerPage));
    flagDrag.reset();
    valueDrag.reset();
    lengthDrag.reset();
}

void PatternGrid::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto hit = cellAt (e.getPosition());
    // In the trig lane the two clicks have already toggled the step twice, so there is nothing to
    // put back.
    if (lane == Lane::trig || e.mods.isAltDown() || ! hit.has_value())
        return;
    valueDrag.reset();
    if (lane == Lane::condition)
        juce::PopupMenu::dismissAllActiveMenus(); // the menu the first click opened
    editStep (hit->part, hit->step, [this] (Step& s)
              {
                  if (! s.trigger)
                      return;
                  if (const auto range = StepLanes::rangeOf (lane))
                      StepLanes::setValue (lane, s.values, range->standard);
                  else
                      s.values.condition = {};
              },
              true);
}

//==============================================================================
bool PatternGrid::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto vertical = key.isKeyCode (juce::KeyPress::upKey) ? 1 : key.isKeyCode (juce::KeyPress::downKey) ? -1 : 0;
    // Up is +1 for values, but the part above has the lower index, hence the subtraction further
    // down. In the trig lane, Shift with an arrow falls through and moves the cursor.
    if (vertical != 0 && mods.isShiftDown() && lane != Lane::trig)
        return changeValueByKey (vertical);

    if (key.isKeyCode (juce::KeyPress::leftKey))
        return moveCursor (cursor.part, cursor.step - 1);
    if (key.isKeyCode (juce::KeyPress::rightKey))
        return moveCursor (cursor.part, cursor.step + 1);
    if (vertical != 0)
        return moveCursor (cursor.part - vertical, cursor.step);

    // Returning false passes the key on, so that shortcuts with these modifiers reach whoever
    // handles them. The arrows have been dealt with by now, with or without modifiers.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    const auto flag = key.isKeyCode (juce::KeyPress::spaceKey) ? std::optional<Flag> (Flag::trigger)
                      : letter == 'A'                          ? std::optional<Flag> (Flag::accent)
                      : letter == 'F'                          ? std::optional<Flag> (Flag::fill)
                                                               : std::nullopt;
    if (! flag.has_value())
        return false;
    toggleFlag (cursor.part, cursor.step, *flag);
    return true;
}

// Shift with up or down: the value of the step under the ring, by a key's
// step in the lane shown, or to the next condition of the menu's order.
bool PatternGrid::changeValueByKey (int direction)
{
    editStep (cursor.part, cursor.step, [this, direction] (Step& s)
              {
                  if (! s.trigger)
                      return;
                  if (StepLanes::rangeOf (lane).has_value())
                  {
                      StepLanes::setValue (lane, s.values, StepLanes::valueAfterKey (lane, s.values, direction));
                      return;
                  }
                  const auto conditions = StepLanes::conditionsInOrder();
                  // Stops at either end of the list and does not wrap round. A condition that is
                  // not in the list has index -1 and so goes to the first entry in both
                  // directions.
                  const auto index = juce::jlimit (0, conditions.size() - 1, conditions.indexOf (s.values.condition) + direction);
                  s.values.condition = conditions[index];
              },
              true);
    return true;
}

// Within the pattern's pages; a step on the other page turns it.
bool PatternGrid::moveCursor (int part, int step)
{
    // The ring's old cell is marked here and its new one below, since repaintCursor() looks only
    // at the current cursor.
    repaintCursor();
    cursor = { juce::jlimit (0, numParts - 1, part), juce::jlimit (0, numPages() * stepsPerPage - 1, step) };
    if (cursor.step / stepsPerPage != page)
    {
        setPage (cursor.step / stepsPerPage);
        // Tells the owner of a turn that came from here; setPage() by itself reports nothing.
        owner.pageTurned (page);
    }
    repaintCursor();
    // True even at the edge, where the cursor stays put, so an arrow key does not wander on to
    // another component.
    return true;
}

void PatternGrid::repaintCursor()
{
    // A cursor on the page not shown has no cell to redraw.
    const auto column = cursor.step - page * stepsPerPage;
    if (column >= 0 && column < stepsPerPage)
        repaint (cell (cursor.part, column));
}

//==============================================================================
void PatternGrid::paint (juce::Graphics& g)
{
    g.fillAll (background);
    for (int column = 0; column < stepsPerPage; ++column)
        if (g.clipRegionIntersects (columnArea (column)))
            paintColumn (g, column);
}

void PatternGrid::paintColumn (juce::Graphics& g, int column)
{
    const auto step = page * stepsPerPage + column;
    const auto isBeat = column % 4 == 0;
    const auto isPlayhead = column == playheadColumn (-1);

    const juce::Rectangle<int> number (columnPitch * column, 0, cellWidth, headerHeight - 3);
    if (isPlayhead)
    {
        g.setColour (lit);
        g.fillRect (number);
    }
    g.setFont (numberFont);
    // Numbers past the pattern's length are dimmed, although longer rows may still have steps
    // there. The line below a beat's number takes this colour as well.
    g.setColour ((isBeat || isPlayhead ? juce::Colours::white : quietNumber).withMultipliedAlpha (step >= shown.length ? 0.4f : 1.0f));
    g.drawText (juce::String (step + 1), number, juce::Justification::centred, false);
    if (isBeat)
        g.fillRect (number.getX(), number.getBottom(), cellWidth, 1);

    for (int part = 0; part < numParts; ++part)
    {
        const auto area = cell (part, column);
        // Widened by the gap, so that a redraw touching only the gap still draws the bar that
        // closes a row.
        if (! g.clipRegionIntersects (area.withWidth (columnPitch)))
            continue;
        const auto s = shown.step (part, step);
        const auto colours = StepLanes::coloursOf (partColours[(size_t) part], isBeat);
        if (! s.trigger)
        {
            g.setColour (colours.empty);
            g.fillRect (area);
        }
        else if (lane == Lane::trig)
            StepLanes::paintTrigCell (g, area, s, colours);
        else
            StepLanes::paintValueCell (g, area, lane, s, colours, valueFont);

        if (valueDrag.has_value() && valueDrag->part == part && valueDrag->lastStep == step)
        {
            g.setColour (juce::Colours::white);
            g.setFont (valueFont);
            g.drawText (StepLanes::valueText (lane, s.values), area, juce::Justification::centred, false);
        }
        // The layers build up over the cell: playhead first, then the veil over steps past the
        // row's end, so those steps stay visible but faint.
        if (column == playheadColumn (part))
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 56));
            g.fillRect (area);
        }
        const auto rowLength = shown.rowLengthOf (part);
        if (step >= rowLength)
        {
            g.setColour (background.withAlpha ((juce::uint8) 166));
            g.fillRect (area);
        }
        // A row of its own length is closed by a bar in the gap after its last step.
        if (shown.rowLengths[(size_t) part] > 0 && step == rowLength - 1)
        {
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.fillRect (area.getRight() + 1, area.getY(), 2, area.getHeight());
        }
    }

    // Drawn last, so that no cell covers the ring, and only while the grid itself has the
    // keyboard.
    if (cursor.step == step && hasKeyboardFocus (false))
    {
        g.setColour (juce::Colours::white);
        g.drawRect (cell (cursor.part, column), 2);
    }
}
