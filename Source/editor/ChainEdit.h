#pragma once

#include "sequencer/PatternChain.h"

#include <juce_data_structures/juce_data_structures.h>

// One edit of the chain as the undo history keeps it: the whole chain before
// and after, which is small.
class ChainEdit : public juce::UndoableAction
{
public:
    ChainEdit (PatternChain& chainToEdit, const PatternChain::Entries& oldChain, const PatternChain::Entries& newChain)
        : chain (chainToEdit), before (oldChain), after (newChain)
    {
    }

    bool perform() override
    {
        chain.set (after);
        return true;
    }

    bool undo() override
    {
        chain.set (before);
        return true;
    }

    // Sets the chain to `after` through the undo manager, in the transaction
    // under way or, if asked, a new one; nothing if it would not change.
    static void apply (juce::UndoManager& undoManager, PatternChain& chain, const PatternChain::Entries& after, bool newTransaction)
    {
        const auto before = chain.get();
        if (after == before)
            return;
        if (newTransaction)
            undoManager.beginNewTransaction();
        undoManager.perform (new ChainEdit (chain, before, after));
    }

private:
    PatternChain& chain;
    const PatternChain::Entries before, after;
};
