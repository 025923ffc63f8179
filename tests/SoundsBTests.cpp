// Sounds B as the user keeps them: in the host state and kit files, through
// malformed files, and through every action of the undo history.

#include "StateTestHelpers.h"
#include "state/KitFile.h"
#include "state/SoundsBStorage.h"

namespace
{
using namespace testing_helpers;

// The name has to be in the factory list exactly as spelled: the index found is passed straight on
// and the result dereferenced. The reference points into the processor's own kits, so it is for
// use while that processor lives.
const juce::XmlElement& factoryKit (VelmorinAudioProcessor& processor, const char* name)
{
    return *processor.factoryKits.getPreset (processor.factoryKits.names.indexOf (name));
}

// Stricter than holdsSameSound alone: a part that was merely renamed counts as different here,
// although SoundsBStorage::toXml does not count it as a B.
bool sameSounds (const SoundsB::Set& x, const SoundsB::Set& y)
{
    for (size_t part = 0; part < x.size(); ++part)
        if (! x[part].holdsSameSound (y[part]) || x[part].name != y[part].name)
            return false;
    return true;
}

// A is built anew from the live parameters and names on each call, so a result kept from before an
// action is a snapshot to compare with afterwards.
SoundsB::Set soundsA (VelmorinAudioProcessor& p) { return SoundsB::fromParameters (p.parameters, p.soundNames); }

juce::MemoryBlock stateOf (VelmorinAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// B from another kit, and a step at a morph of its own.
void giveB (VelmorinAudioProcessor& p)
{
    p.soundsBActions.loadKitAsB (factoryKit (p, "Glitch_Kit"));
    Step step;
    step.trigger = true;
    step.values.morph = 70;
    p.patterns.setStep (3, 2, 5, step);
}

struct SoundsBFiles : PresetFolderTest
{
};

TEST_F (SoundsBFiles, StateAndKitRoundTripsKeepBByteForByte)
{
    VelmorinAudioProcessor original;
    giveB (original);
    // Taken before anything is restored, so the bytes compared below come from two different
    // processors.
    const auto state = stateOf (original);

    VelmorinAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (sameSounds (restored.soundsB.get(), original.soundsB.get()));
    EXPECT_EQ (restored.patterns.getStep (3, 2, 5).values.morph, 70);
    // Writing the state again and comparing whole blocks also catches differences in what the two
    // checks above do not look at.
    EXPECT_EQ (stateOf (restored), state);

    ASSERT_TRUE (original.kits.saveUserKit ("With B").wasOk());
    const auto written = KitPresets::userKitFile ("With B").loadFileAsString();
    EXPECT_TRUE (written.contains ("<" + SoundsBStorage::tag));

    VelmorinAudioProcessor loaded;
    ASSERT_TRUE (loaded.kits.loadKitFile (KitPresets::userKitFile ("With B")).wasOk());
    EXPECT_TRUE (sameSounds (loaded.soundsB.get(), original.soundsB.get()));
    // This overwrites the file just loaded. The first text is already held in written, so the last
    // check compares the old file with the new one.
    ASSERT_TRUE (loaded.kits.saveUserKit ("With B").wasOk());
    EXPECT_EQ (KitPresets::userKitFile ("With B").loadFileAsString(), written);
}

TEST_F (SoundsBFiles, WithoutBNothingIsWrittenAndLoadingSetsBToA)
{
    VelmorinAudioProcessor processor;
    // Having no B means that B equals A, so copying A over it gives the state without one.
    processor.soundsBActions.copySoundsToB();
    const auto stateWithoutB = stateOf (processor);
    EXPECT_FALSE (juce::String::createStringFromData (stateWithoutB.getData(), (int) stateWithoutB.getSize())
                      .contains (SoundsBStorage::tag));
    EXPECT_EQ (processor.kits.currentKit().getChildWithName (SoundsBStorage::tag).isValid(), false);

    // A B that holds A's sounds under other names is not a B either.
    auto renamed = soundsA (processor);
    renamed[4].name = "Another name";
    processor.soundsB.set (renamed);
    // The names differ but the sounds do not, and toXml answers with null, so no element would be
    // written.
    EXPECT_EQ (SoundsBStorage::toXml (processor.soundsB.get(), soundsA (processor)), nullptr);

    // Whatever B was, a state or a kit without one sets it to A, and a factory
    // kit brings its own, also when kits keep the patterns.
    processor.kits.loadsPatterns = false;
    // Each load is paired with whether B should differ from A afterwards. The factory kit comes
    // last because the check after the loop looks at the B it leaves behind.
    const std::pair<std::function<void()>, bool> loads[] = {
        { [&] { processor.setStateInformation (stateWithoutB.getData(), (int) stateWithoutB.getSize()); }, false },
        { [&]
          {
              const auto file = juce::File::createTempFile (".vlp");
              file.replaceWithText (makeKitXml ("Plain", 500.0f));
              EXPECT_TRUE (processor.kits.loadKitFile (file).wasOk());
              file.deleteFile();
          },
          false },
        { [&] { processor.kits.loadFactoryKit (factoryKit (processor, "Glitch_Kit")); }, true },
    };
    for (const auto& [load, bringsB] : loads)
    {
        // B is made different from A before each load. Otherwise a load that left B untouched
        // could pass as one that set it to A.
        giveB (processor);
        load();
        EXPECT_EQ (! sameSounds (processor.soundsB.get(), soundsA (processor)), bringsB);
    }
    // The loop shows only that B differs from A, which the B from giveB might do too. A processor
    // that never held another B tells what the kit itself brings.
    VelmorinAudioProcessor fresh;
    fresh.kits.loadFactoryKit (factoryKit (fresh, "Glitch_Kit"));
    EXPECT_TRUE (sameSounds (processor.soundsB.get(), fresh.soundsB.get())) << "the kit's own B";
}

TEST (SoundsBStorage, DropsMalformedDataValueByValue)
{
    VelmorinAudioProcessor processor;
    const auto a = soundsA (processor);
    const auto element = juce::parseXML (R"(<SOUNDS_B>
        <PART part="D" name="Bent" Cutoff="1234.5" Resonance="250" FM_Depth="lots" Level="nan" Pan="40" Wobble="3"
              Carrier_Freq_Prob="-0.25" Filter_Mode="2"/>
        <PART part="H" Cutoff="-5"/>
        <PART part="Z" Cutoff="900"/>
        <PART Cutoff="900"/>
        <NOTE part="C" Cutoff="900"/>
      </SOUNDS_B>)");
    // A is the fallback: whatever the element lacks or gives in an unusable form keeps A's value
    // for that part.
    const auto b = SoundsBStorage::read (element.get(), a, processor.parameters);

    // Parts count in semitones from C at 0, so D is 2.
    const auto d = 2;
    const auto value = [&] (int part, PartParam p) { return b[(size_t) part].values[(size_t) p]; };
    const auto aValue = [&] (int part, PartParam p) { return a[(size_t) part].values[(size_t) p]; };
    EXPECT_EQ (b[(size_t) d].name, "Bent");
    EXPECT_FLOAT_EQ (value (d, PartParam::cutoff), 1234.5f);
    EXPECT_FLOAT_EQ (value (d, PartParam::carrierFreqProb), -0.25f);
    EXPECT_FLOAT_EQ (value (d, PartParam::filterMode), 2.0f);
    for (const auto p : { PartParam::resonance, PartParam::fmDepth, PartParam::level })
        EXPECT_EQ (value (d, p), aValue (d, p)) << partParameterSuffix (p) << " out of range or no number: A's";
    // The element says 40, yet pan reads as 0 and is not filled in from A as the refused values
    // above are.
    EXPECT_EQ (value (d, PartParam::pan), 0.0f) << "not part of B";

    // The remaining entries, with a negative cutoff, an unknown or absent part or another tag,
    // must leave no trace in the other parts.
    for (int part = 0; part < numParts; ++part)
    {
        if (part != d)
        {
            EXPECT_TRUE (b[(size_t) part].holdsSameSound (a[(size_t) part])) << part;
        }
    }
}

TEST (SoundsBActions, EveryActionIsOneStepOfTheUndoHistory)
{
    VelmorinAudioProcessor p;
    auto& actions = p.soundsBActions;
    // B has to differ from A at the start, or copying and swapping would change nothing and the
    // check after each run would fail.
    actions.loadKitAsB (factoryKit (p, "Technoid_Kit"));
    ASSERT_FALSE (sameSounds (p.soundsB.get(), soundsA (p)));
    // Loading B is itself an undoable action. Were it left in the history, canUndo would still be
    // true after a case is undone.
    p.undoManager.clearUndoHistory();

    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "COPY SOUNDS TO B", [&] { actions.copySoundsToB(); } },
        { "COPY SOUND TO B", [&] { actions.copySoundToB (7); } },
        { "LOAD KIT AS B", [&] { actions.loadKitAsB (factoryKit (p, "Melodic_Kit")); } },
        { "SWAP A AND B", [&] { actions.swap(); } },
    };
    for (const auto& c : cases)
    {
        // Both sets are copies, so they keep the sounds from before the action while it changes
        // the processor.
        const auto a = soundsA (p), b = p.soundsB.get();
        const auto names = p.soundNames;
        c.run();
        // Fails only if both sets stayed the same, since a copy changes B alone while a swap
        // changes A as well.
        EXPECT_FALSE (sameSounds (p.soundsB.get(), b) && sameSounds (soundsA (p), a)) << c.name << " changes something";
        // Undoing also puts A and B back for the next case, so a failure here ends the test.
        ASSERT_TRUE (p.undoManager.undo()) << c.name;
        EXPECT_TRUE (sameSounds (p.soundsB.get(), b)) << c.name << ": B after undo";
        EXPECT_TRUE (sameSounds (soundsA (p), a)) << c.name << ": A after undo";
        EXPECT_EQ (p.soundNames, names) << c.name;
        EXPECT_FALSE (p.undoManager.canUndo()) << c.name << " is one step";
    }

    // COPY SOUND TO B takes just that part.
    const auto before = p.soundsB.get();
    // The loop has undone everything, so B is still the Technoid one: part 7 must now match A and
    // the other parts the B from before.
    actions.copySoundToB (7);
    for (int part = 0; part < numParts; ++part)
        EXPECT_EQ (p.soundsB.get()[(size_t) part].holdsSameSound (part == 7 ? soundsA (p)[7] : before[(size_t) part]), true) << part;
}

TEST (SoundsBActions, SwapExchangesAAndBAndTwiceChangesNothing)
{
    VelmorinAudioProcessor p;
    p.soundsBActions.loadKitAsB (factoryKit (p, "Technoid_Kit"));
    const auto a = soundsA (p), b = p.soundsB.get();
    const auto pan = plainValue (p, partParameterIdString (PartParam::pan, 3));
    // All parameters are recorded, not just those of the sounds, so a swap that disturbed anything
    // else would show up too.
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    const auto names = p.soundNames;

    p.soundsBActions.swap();
    EXPECT_TRUE (sameSounds (soundsA (p), b));
    EXPECT_TRUE (sameSounds (p.soundsB.get(), a));
    EXPECT_EQ (plainValue (p, partParameterIdString (PartParam::pan, 3)), pan) << "not part of a sound";

    // Every value as it was (the tree may spell a number another way once set).
    p.soundsBActions.swap();
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (p.getParameters()[(int) i]->getValue(), values[i]) << p.getParameters()[(int) i]->getName (64);
    EXPECT_TRUE (sameSounds (p.soundsB.get(), b));
    EXPECT_EQ (p.soundNames, names);
}
} // namespace
