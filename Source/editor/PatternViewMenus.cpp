// The pattern view's menus (EDIT, a cell's, a cell's condition, the lanes')
// and the MIDI files dropped on it: what each item does to the shown pattern.

#include "PatternView.h"

#include "sequencer/PatternTransforms.h"

#include <algorithm>

// Items that change the pattern are wrapped by `edit`, which reads the shown pattern when the item
// is picked, not when the menu is built, and applies the result as an undo step of its own. COPY
// only fills the clipboard, and IMPORT MIDI hands over to midiImport.
juce::PopupMenu PatternView::createEditMenu()
{
    using Pattern = PatternBank::Pattern;
    // The menu runs asynchronously and can outlive the view; the pointer then turns null and a
    // picked item does nothing.
    juce::Component::SafePointer<PatternView> safeThis (this);
    const auto edit = [safeThis] (std::function<Pattern (PatternView&, const Pattern&)> make)
    {
        return [safeThis, make]
        {
            if (safeThis != nullptr)
                safeThis->applyPattern (make (*safeThis, safeThis->currentPattern()), true);
        };
    };

    juce::PopupMenu menu;
    menu.addItem ("COPY", [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->clipboard = safeThis->currentPattern();
                  });
    // The clipboard is copied into the item when the menu is built. The default Pattern only fills
    // the capture while the clipboard is empty, when the item is disabled. Pasting replaces the
    // whole pattern, its length included.
    menu.addItem ("PASTE", clipboard.has_value(), false,
                  edit ([copied = clipboard.value_or (Pattern {})] (PatternView&, const Pattern&) { return copied; }));
    menu.addItem ("CLEAR", edit ([] (PatternView&, const Pattern& pattern)
                                 {
                                     // A fresh pattern resets everything but the length, which is
                                     // carried over so that the page count stays.
                                     Pattern empty;
                                     empty.length = pattern.length;
                                     return empty;
                                 }));
    // Draws from the view's own generator, so repeated picks continue one sequence of numbers
    // instead of repeating a result.
    menu.addItem ("RANDOMISE", edit ([] (PatternView& v, const Pattern& pattern)
                                     { return PatternTransforms::randomised (pattern.length, v.processor.soundNames, v.random); }));
    menu.addItem ("SHIFT LEFT", edit ([] (PatternView&, const Pattern& pattern) { return PatternTransforms::shiftedLeft (pattern); }));
    menu.addItem ("SHIFT RIGHT", edit ([] (PatternView&, const Pattern& pattern) { return PatternTransforms::shiftedRight (pattern); }));
    menu.addItem ("DOUBLE", edit ([] (PatternView&, const Pattern& pattern) { return PatternTransforms::doubled (pattern); }));
    // The target slot is read when the item is picked, before a file is chosen.
    menu.addItem ("IMPORT MIDI...", [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->midiImport.chooseAndImport (safeThis->getShownPattern());
                  });
    return menu;
}

bool PatternView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One MIDI file among several is enough to accept the drag; filesDropped() then takes the
    // first and ignores the rest.
    return std::any_of (files.begin(), files.end(), MidiFileImport::isMidiFile);
}

void PatternView::filesDropped (const juce::StringArray& files, int, int)
{
    if (const auto* file = std::find_if (files.begin(), files.end(), MidiFileImport::isMidiFile); file != files.end())
        midiImport.importInto (getShownPattern(), juce::File (*file));
}

juce::PopupMenu PatternView::createStepMenu (int part, int step)
{
    juce::Component::SafePointer<PatternView> safeThis (this);
    juce::PopupMenu menu;
    // Ticks show the flags as they are when the menu is built. The flag is captured as `toggled`
    // because a structured binding cannot be captured directly before C++20.
    for (const auto& [text, flag] : { std::pair { "TRIGGER", PatternBank::Flag::trigger }, std::pair { "ACCENT", PatternBank::Flag::accent },
                                      std::pair { "FILL", PatternBank::Flag::fill } })
        menu.addItem (text, true, grid.flagIs (part, step, flag), [safeThis, part, step, toggled = flag]
                      {
                          if (safeThis != nullptr)
                              safeThis->grid.toggleFlag (part, step, toggled);
                      });
    return menu;
}

// ALWAYS, the ratios by their count of passes, then the conditions of the
// Fill switch, the first pass and the step before.
juce::PopupMenu PatternView::createConditionMenu (int part, int step)
{
    juce::Component::SafePointer<PatternView> safeThis (this);
    const auto current = currentPattern().step (part, step).values.condition;
    juce::PopupMenu menu, ratios;
    // The count of the ratio group being collected, 0 while there is none.
    int ratiosOf = 0;
    // Closes the collected group as a submenu, such as "1:4 TO 4:4" for a count of 4, and empties
    // it for the next. It reads ratiosOf, so it must run before that changes.
    const auto addRatios = [&menu, &ratios, &ratiosOf]
    {
        if (ratiosOf > 0)
            menu.addSubMenu ("1:" + juce::String (ratiosOf) + " TO " + juce::String (ratiosOf) + ":" + juce::String (ratiosOf), ratios);
        ratios = {};
    };
    // A group is closed only by the condition after it, so the list must keep ratios of one count
    // together and end with a condition that is not a ratio.
    for (const auto& condition : StepLanes::conditionsInOrder())
    {
        auto choose = [safeThis, part, step, condition]
        {
            if (safeThis != nullptr)
                safeThis->grid.setCondition (part, step, condition);
        };
        if (condition.type != StepCondition::Type::ratio)
        {
            addRatios();
            ratiosOf = 0;
            menu.addItem (condition.toText(), true, condition == current, std::move (choose));
            continue;
        }
        // Going from 2:2 to 1:3 changes b from 2 to 3: the submenu for 2 is added, then collecting
        // starts for 3.
        if (condition.b != ratiosOf)
        {
            addRatios();
            ratiosOf = condition.b;
        }
        ratios.addItem (condition.toText(), true, condition == current, std::move (choose));
    }
    return menu;
}

juce::PopupMenu PatternView::createLaneMenu()
{
    juce::Component::SafePointer<PatternView> safeThis (this);
    juce::PopupMenu menu;
    // Picks go through showLane(), so the lane button's text changes along with the grid.
    for (const auto lane : StepLanes::allLanes)
        menu.addItem (StepLanes::nameOf (lane), true, lane == grid.getLane(), [safeThis, lane]
                      {
                          if (safeThis != nullptr)
                              safeThis->showLane (lane);
                      });
    return menu;
}

void PatternView::showEditMenu()
{
    createEditMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&row.editButton()).withMinimumWidth (80));
}

void PatternView::showStepMenu (int part, int step)
{
    showMenuAtCell (createStepMenu (part, step), part, step);
}

void PatternView::showConditionMenu (int part, int step)
{
    showMenuAtCell (createConditionMenu (part, step), part, step);
}

void PatternView::showMenuAtCell (juce::PopupMenu menu, int part, int step)
{
    // Cells are placed by column on the shown page: step 20 on page 1 is column 20 - 16 = 4. The
    // step must lie on that page.
    const auto column = step - grid.getPage() * stepsPerPage;
    // The target component sets the area to its own bounds, so the cell's area, in screen
    // coordinates, has to follow it to take effect.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&grid)
                            .withTargetScreenArea (grid.localAreaToGlobal (PatternGrid::cell (part, column)))
                            .withMinimumWidth (80));
}
