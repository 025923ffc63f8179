/*
 * Turns each change of B into one step of the undo history. A public method works out the complete
 * new set, opens a transaction and calls setB(), which wraps the states before and after in an
 * edit and performs it. swap() also changes parameters, and does so between opening the
 * transaction and setB(), so that they share a step with the change of B.
 */
#include "SoundsBActions.h"

#include "ExternalXml.h"
#include "KitFile.h"
#include "SoundsBStorage.h"
#include "engine/SoundMorph.h"

namespace
{
// One change of B, with the names of A it came with (a swap changes both).
class SoundsBEdit : public juce::UndoableAction
{
public:
    // A complete snapshot, not a difference, so undo and redo are the same assignment with another
    // state.
    struct State
    {
        SoundsB::Set b;
        juce::StringArray names;
    };

    SoundsBEdit (SoundsB& soundsToEdit, juce::StringArray& namesToEdit, State oldState, State newState)
        : sounds (soundsToEdit), names (namesToEdit), before (std::move (oldState)), after (std::move (newState))
    {
    }

    bool perform() override { return apply (after); }
    bool undo() override { return apply (before); }

private:
    bool apply (const State& state)
    {
        sounds.set (state.b);
        names = state.names;
        // UndoManager reads false as a failure: it would not keep a performed edit, and would
        // clear the history on a failed undo.
        return true;
    }

    // The edit stays in the undo history after the call that made it, so both referenced objects
    // must outlive that history.
    SoundsB& sounds;
    juce::StringArray& names;
    const State before, after;
};
} // namespace

SoundsBActions::SoundsBActions (juce::AudioProcessorValueTreeState& parametersToUse, SoundsB& soundsBToUse,
                                juce::StringArray& soundNamesToUse, ParameterRandomizer& randomizerToUse,
                                juce::UndoManager& undoManagerToUse)
    : parameters (parametersToUse), soundsB (soundsBToUse), soundNames (soundNamesToUse), randomizer (randomizerToUse),
      undoManager (undoManagerToUse)
{
}

void SoundsBActions::setB (const SoundsB::Set& b, const juce::StringArray& names)
{
    // The undo manager takes ownership of the edit and performs it at once, so B and the names are
    // already new when this returns. The old state is copied before that.
    undoManager.perform (new SoundsBEdit (soundsB, soundNames, { soundsB.get(), soundNames }, { b, names }));
}

void SoundsBActions::copySoundsToB()
{
    undoManager.beginNewTransaction();
    setB (SoundsB::fromParameters (parameters, soundNames), soundNames);
}

void SoundsBActions::copySoundToB (int part)
{
    // Checked before the transaction opens, so a bad index leaves no trace in the history.
    if (part < 0 || part >= numParts)
        return;
    // A copy, because get() refers to the live set and the edit has yet to record that as the old
    // state.
    auto b = soundsB.get();
    b[(size_t) part] = SoundsB::fromParameters (parameters, soundNames)[(size_t) part];
    undoManager.beginNewTransaction();
    setB (b, soundNames);
}

void SoundsBActions::loadKitAsB (const juce::XmlElement& kit)
{
    undoManager.beginNewTransaction();
    setB (SoundsBStorage::fromKit (kit, parameters), soundNames);
}

juce::Result SoundsBActions::loadKitFileAsB (const juce::File& file)
{
    const auto kit = ExternalXml::parseFile (file);
    // A file that cannot be parsed leaves B and the history untouched, since the transaction opens
    // only in loadKitAsB().
    if (kit == nullptr)
        return juce::Result::fail (KitFile::invalidFileMessage);
    loadKitAsB (*kit);
    return juce::Result::ok();
}

void SoundsBActions::swap()
{
    // A has to be copied before the loop overwrites the parameters. B can stay a reference, as it
    // does not change until setB() at the end.
    const auto oldA = SoundsB::fromParameters (parameters, soundNames);
    const auto& b = soundsB.get();

    undoManager.beginNewTransaction();
    for (int part = 0; part < numParts; ++part)
    {
        for (int i = 0; i < numPartParameters; ++i)
        {
            const auto param = (PartParam) i;
            const auto value = b[(size_t) part].values[(size_t) i];
            if (! SoundMorph::isMorphed (param) || value == oldA[(size_t) part].values[(size_t) i])
                continue;
            auto* parameter = parameters.getParameter (partParameterIdString (param, part));
            // B holds plain values while the parameter is set on the 0 to 1 scale: on a linear
            // range of 0 to 200, a value of 50 is passed as 0.25.
            randomizer.setParameterNotifying (parameter->paramID, parameter->convertTo0to1 (value));
        }
    }
    // The tree takes the new values now, inside this step of the history.
    (void) parameters.copyState();

    // Collected before setB(), which replaces the set that b refers to.
    juce::StringArray names;
    for (const auto& sound : b)
        names.add (sound.name);
    setB (oldA, names);
}
