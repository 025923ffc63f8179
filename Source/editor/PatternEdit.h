#pragma once

#include "sequencer/PatternBank.h"

#include <juce_data_structures/juce_data_structures.h>

// One edit of a pattern as the undo history keeps it: the whole pattern before
// and after, which is small. The bank belongs to the processor, as the undo
// manager does, so an edit can be undone after the window closed.
class PatternEdit : public juce::UndoableAction
{
public:
    PatternEdit (PatternBank& bankToEdit, int patternIndex, const PatternBank::Pattern& oldPattern, const PatternBank::Pattern& newPattern)
        : bank (bankToEdit), pattern (patternIndex), before (oldPattern), after (newPattern)
    {
    }

    bool perform() override
    {
        bank.set (pattern, after);
        return true;
    }

    bool undo() override
    {
        bank.set (pattern, before);
        return true;
    }

    // Sets the pattern to `after` through the undo manager, in the transaction
    // under way or, if asked, a new one; nothing if it would not change.
    static void apply (juce::UndoManager& undoManager, PatternBank& bank, int pattern, const PatternBank::Pattern& after,
                       bool newTransaction)
    {
        const auto before = bank.get (pattern);
        if (after == before)
            return;
        if (newTransaction)
            undoManager.beginNewTransaction();
        undoManager.perform (new PatternEdit (bank, pattern, before, after));
    }

private:
    PatternBank& bank;
    const int pattern;
    const PatternBank::Pattern before, after;
};
