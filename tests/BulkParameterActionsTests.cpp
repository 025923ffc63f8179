/*
 * Checks the actions that change many parameters at once: randomising, copying, pasting, cloning,
 * clearing and resetting. The usual pattern is to scatter the parameters, take a snapshot, run one
 * action and compare, so that the parameters which must stay put are checked along with those
 * which must move. The fixture owns a processor and builds a seeded randomiser with the actions on
 * top of it, which makes the random results repeatable. A listener counts the writes and gestures
 * wherever the number of host notifications matters.
 */
#include "StateTestHelpers.h"

#include <map>
#include <set>

using namespace testing_helpers;

namespace
{
// Counts the value changes and change gestures every parameter sends to the host.
struct HostNotifications : juce::AudioProcessorParameter::Listener
{
    // The listener registers itself with the processor's parameters and has to leave them again in
    // the destructor, because the fixture's processor outlives the listeners that the tests create
    // as locals.
    explicit HostNotifications (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostNotifications() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { ++writes[index]; }
    // The conditional picks one of the two maps, and its entry for this index is created at zero
    // on first use and then incremented.
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }

    juce::AudioProcessor& processor;
    // Keyed by parameter index. An entry in writes exists only after a write, so writes.size() is
    // the number of different parameters written, not the number of writes.
    std::map<int, int> writes, begins, ends;
};

struct BulkActionsTest : ::testing::Test
{
    // Declaration order matters: actions is built from the randomizer and the processor, so it
    // comes last and is destroyed first.
    VelmorinAudioProcessor processor;
    std::unique_ptr<ParameterRandomizer> randomizer;
    std::unique_ptr<BulkParameterActions> actions;

    BulkActionsTest() { make (false); }

    // A randomiser with a known seed and gesture setting, and actions using it.
    void make (bool skipGestures, juce::int64 seed = 1)
    {
        // The old actions go before the randomizer they were built on is replaced.
        actions.reset();
        randomizer = std::make_unique<ParameterRandomizer> (processor.parameters, skipGestures);
        randomizer->setSeed (seed);
        actions = std::make_unique<BulkParameterActions> (processor, processor.parameters, *randomizer);
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.parameters.getParameter (id); }
    float value (const juce::String& id) { return param (id).getValue(); }

    // Every parameter at a distinct value away from its default.
    void scatterAllValues (int seed = 99)
    {
        // The fixed seed makes the scatter repeatable, and another seed gives another set. The
        // requested values lie between 0.05 and 0.95, away from both ends, before a parameter does
        // any snapping of its own.
        juce::Random random (seed);
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (0.05f + 0.9f * random.nextFloat());
    }

    // Holds normalised values by ID, so two whole states can be compared with ==. Every parameter
    // must derive from AudioProcessorParameterWithID, as the cast result is used directly.
    std::map<juce::String, float> snapshot()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            values[dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID] = p->getValue();
        return values;
    }

    // Both ends are included: 0 and 11 collect twelve groups, 12 and 12 just one.
    std::set<juce::String> idsOfGroups (int first, int last)
    {
        std::set<juce::String> ids;
        for (int g = first; g <= last; ++g)
            for (const auto& id : randomizer->getGroup (g))
                ids.insert (id);
        return ids;
    }
};
}

TEST_F (BulkActionsTest, GroupsHoldTheRandomisableParametersOfEachPart)
{
    // The comparison covers the order as well as the contents. Order matters because the random
    // draws are handed out along this list.
    EXPECT_EQ (randomizer->getGroup (1),
               juce::StringArray ({ "C_Sharp_Carrier_Freq", "C_Sharp_Carrier_Note", "C_Sharp_Carrier_Cents", "C_Sharp_Modulator_Freq",
                                    "C_Sharp_Modulator_Note", "C_Sharp_Modulator_Cents", "C_Sharp_FM_Depth", "C_Sharp_Oscillator_Feedback",
                                    "C_Sharp_oscillator_feedback_mode", "C_Sharp_Amp_Env_Release", "C_Sharp_Amp_Env_Attack_Curve",
                                    "C_Sharp_Amp_Env_Release_Curve", "C_Sharp_Cutoff", "C_Sharp_Resonance", "C_Sharp_Filter_Mode",
                                    "C_Sharp_Filter_Mod_Depth", "C_Sharp_Pitch_Env_Release", "C_Sharp_Pitch_Env_Release_Curve",
                                    "C_Sharp_Pitch_Env_Loop", "C_Sharp_Pitch_Env_Depth" }));
    // Group 12 has one entry per part, in part order from C to B.
    EXPECT_EQ (randomizer->getGroup (12)[0], "C_Trigger_Probability");
    EXPECT_EQ (randomizer->getGroup (12)[11], "B_Trigger_Probability");
    EXPECT_EQ (randomizer->getGroup (12).size(), 12);
}

TEST_F (BulkActionsTest, RandomizingTouchesItsGroupsAndNothingElse)
{
    struct Case { void (BulkParameterActions::*action)(); int firstGroup, lastGroup; };
    for (const auto& c : { Case { &BulkParameterActions::randomizeAllSounds, 0, 11 },
                           Case { &BulkParameterActions::randomizeTriggerProbabilities, 12, 12 } })
    {
        // Scattering again for each case keeps the result of the previous action out of the
        // comparison.
        scatterAllValues();
        const auto before = snapshot();
        ((*actions).*c.action)();
        const auto after = snapshot();
        const auto group = idsOfGroups (c.firstGroup, c.lastGroup);

        int changed = 0;
        for (const auto& [id, v] : before)
        {
            // Parameters outside the groups must match exactly. Inside them a draw may happen to
            // land on the old value, so changes are only counted.
            if (group.count (id) == 0)
                EXPECT_EQ (after.at (id), v) << id;
            else
                changed += after.at (id) != v ? 1 : 0;
        }
        // Over three quarters of the group must move. For the 12 trigger probabilities the limit
        // is 12 * 3 / 4 = 9, so at least 10 have to change.
        EXPECT_GT (changed, (int) group.size() * 3 / 4);
    }
}

TEST_F (BulkActionsTest, RandomizingContinuesTheSequenceUntilReseeded)
{
    actions->randomizeAllSounds();
    const auto first = snapshot();
    actions->randomizeAllSounds();
    EXPECT_NE (snapshot(), first);

    // A new randomiser with seed 1, the seed used by the fixture's constructor, restarts the
    // sequence. Getting the first result again also shows that it doesn't depend on the values
    // present beforehand.
    make (false, 1);
    actions->randomizeAllSounds();
    EXPECT_EQ (snapshot(), first);

    randomizer->newRandomSeed();
    actions->randomizeAllSounds();
    EXPECT_NE (snapshot(), first);
}

TEST_F (BulkActionsTest, RandomizeByAmountFollowsItsRule)
{
    // Amount 0 changes nothing.
    scatterAllValues();
    auto before = snapshot();
    randomizer->randomizeGroupByAmount (3, 0.0f);
    EXPECT_EQ (snapshot(), before);

    // Amount 1 from the top: an upward draw stays at the top, a downward one
    // lands at top - (top - start) * t, as the same generator predicts.
    for (const auto& id : randomizer->getGroup (3))
        param (id).setValueNotifyingHost (1.0f);

    // Rebuilding comes after the parameters are set to the top, so the generator starts fresh from
    // 42, in step with the prediction.
    make (false, 42);
    juce::Random prediction (42);
    randomizer->randomizeGroupByAmount (3, 1.0f);

    for (const auto& id : randomizer->getGroup (3))
    {
        auto& p = param (id);
        const auto& range = p.getNormalisableRange();
        // Two draws per parameter, direction first and then distance, with the distance drawn even
        // when the direction is upward. One draw more or less would shift the prediction for every
        // later parameter.
        const auto upward = prediction.nextBool();
        const auto t = prediction.nextFloat();
        // For a range of 0 to 10 and t = 0.25, a downward draw gives 10 - 10 * 0.25 = 7.5.
        const auto expectedPlain = upward ? range.end : range.end - (range.end - range.start) * t;
        // The trip through convertFrom0to1 and back snaps the prediction to the parameter's legal
        // values, as the stored value is snapped.
        EXPECT_FLOAT_EQ (p.getValue(), p.convertTo0to1 (p.convertFrom0to1 (range.convertTo0to1 (expectedPlain)))) << id;
    }
}

TEST_F (BulkActionsTest, OneGesturePerWrittenParameterUnlessTheHostIsLive)
{
    for (const auto skip : { false, true })
    {
        make (skip);
        // Created inside the loop, so each setting starts with empty counts.
        HostNotifications notifications (processor);
        actions->randomizeAllSounds();
        actions->clearAllRandomRanges();

        // Twelve sounds with 20 randomised parameters each and 14 random ranges each: 240 + 168 =
        // 408 different parameters.
        EXPECT_EQ (notifications.writes.size(), 12u * 20u + 12u * 14u);
        for (const auto& [index, count] : notifications.writes)
        {
            EXPECT_EQ (count, 1) << index;
            // Indexing adds a zero entry where no gesture was seen, so the skipped case reads 0.
            EXPECT_EQ (notifications.begins[index], skip ? 0 : 1) << index;
            EXPECT_EQ (notifications.ends[index], skip ? 0 : 1) << index;
        }
        int gestures = 0;
        // The total also catches gestures on parameters that were never written, which the loop
        // above doesn't visit.
        for (const auto& [index, count] : notifications.begins)
            gestures += count;
        EXPECT_EQ (gestures, skip ? 0 : 12 * 20 + 12 * 14);
    }
}

TEST_F (BulkActionsTest, PasteBeforeCopyDoesNothing)
{
    HostNotifications notifications (processor);
    actions->pasteSound (4);
    EXPECT_TRUE (notifications.writes.empty());
}

TEST_F (BulkActionsTest, CopyAndPasteMoveTheWholeSoundOnly)
{
    scatterAllValues();
    processor.soundNames.set (9, "Target");
    const auto& ids = SoundParameters::partParameterIds();

    actions->copySound (2);
    scatterAllValues (5); // the clipboard holds the values at the time of the copy
    // Kept as the expected values, since the source part has been scattered again and no longer
    // holds them.
    const auto copied = actions->soundClipboard;
    const auto solo = value ("A_Solo"), mute = value ("A_Mute");
    actions->pasteSound (9);

    for (int i = 0; i < SoundParameters::count; ++i)
        EXPECT_EQ (value (ids[9][i]), copied[(size_t) i]) << ids[9][i];
    // Solo, mute and the sound's name belong to the target part, so a paste leaves them alone.
    EXPECT_EQ (value ("A_Solo"), solo);
    EXPECT_EQ (value ("A_Mute"), mute);
    EXPECT_EQ (processor.soundNames[9], "Target");
    // Sounds are matched by position in this table, so two of its entries are pinned here.
    EXPECT_EQ (ids[0][7], "C_oscillator_feedback_mode");
    EXPECT_EQ (ids[11][43], "B_Drive");
}

TEST_F (BulkActionsTest, CloneCopiesTheFocusedSoundToEveryOtherPart)
{
    scatterAllValues();
    const auto before = snapshot();
    actions->cloneSelectedSoundToAll (0);
    const auto& ids = SoundParameters::partParameterIds();

    for (int part = 0; part < 12; ++part)
    {
        // Part 0 is checked too, which shows that the source keeps its own values.
        for (int i = 0; i < SoundParameters::count; ++i)
            EXPECT_EQ (value (ids[(size_t) part][i]), before.at (ids[0][i])) << ids[(size_t) part][i];
        EXPECT_EQ (value (partParameterIdString (PartParam::solo, part)), before.at (partParameterIdString (PartParam::solo, part)));
        EXPECT_EQ (value (partParameterIdString (PartParam::mute, part)), before.at (partParameterIdString (PartParam::mute, part)));
    }
}

TEST_F (BulkActionsTest, ClearingRandomRangesLeavesTheNoteRanges)
{
    scatterAllValues();
    const auto before = snapshot();
    actions->clearRandomRanges (5);

    for (int part = 0; part < 12; ++part)
    {
        for (int i = 0; i < numPartParameters; ++i)
        {
            const auto id = partParameterIdString ((PartParam) i, part);
            // The suffix test takes in IDs such as B_Cutoff_Prob. It leaves out
            // B_Carrier_Note_Prob through the second condition, and B_Trigger_Probability because
            // that doesn't end in _Prob.
            const auto cleared = part == 5 && id.endsWith ("_Prob") && ! id.contains ("_Note_Prob");
            if (cleared)
                EXPECT_EQ (plainValue (processor, id), 0.0f) << id;
            else
                EXPECT_EQ (value (id), before.at (id)) << id;
        }
    }

    actions->clearAllRandomRanges();
    EXPECT_EQ (plainValue (processor, "B_Cutoff_Prob"), 0.0f);
    EXPECT_NE (value ("B_Carrier_Note_Prob"), 0.5f);
}

TEST_F (BulkActionsTest, ClearingAndResettingActions)
{
    scatterAllValues();
    processor.kitName = "Kit";
    processor.multiOutState = true;

    actions->clearTriggerProbabilities();
    actions->unmuteAll();
    actions->unsoloAll();
    for (int part = 0; part < 12; ++part)
    {
        // Clearing a trigger probability means 100, not 0.
        EXPECT_EQ (plainValue (processor, partParameterIdString (PartParam::triggerProbability, part)), 100.0f);
        EXPECT_EQ (plainValue (processor, partParameterIdString (PartParam::mute, part)), 0.0f);
        EXPECT_EQ (plainValue (processor, partParameterIdString (PartParam::solo, part)), 0.0f);
    }

    actions->initializeParameters();
    for (auto* p : processor.getParameters())
        EXPECT_EQ (p->getValue(), p->getDefaultValue());
    // The kit name and the multi-output state aren't parameters, so resetting the parameters
    // leaves them as they were.
    EXPECT_EQ (processor.kitName, "Kit");
    EXPECT_TRUE (processor.multiOutState.load());
}

TEST_F (BulkActionsTest, UnknownIdsAreSkipped)
{
    HostNotifications notifications (processor);
    randomizer->setParameterNotifying ("No_Such_Parameter", 0.5f);
    EXPECT_TRUE (notifications.writes.empty());
}
