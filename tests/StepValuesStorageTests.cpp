// Step values and row lengths in states and kits: written only where a
// pattern uses them, read back the same to the byte, and a stranger's values
// clamped or dropped one by one.

#include "StateTestHelpers.h"
#include "state/PatternStorage.h"

using namespace testing_helpers;

namespace
{
using Type = StepCondition::Type;

// Builds one step from plain ints. The casts narrow without clamping, so callers must pass values
// that fit: 300 for velocity would become 44. What is passed here stays within 1 to 100 for
// chance, 1 to 127 for velocity and -12 to 12 for nudge.
Step stepOf (int chance, StepCondition condition, int velocity, int nudge, bool trigger = true)
{
    Step step;
    step.trigger = trigger;
    step.values = { (std::uint8_t) chance, condition, (std::uint8_t) velocity, (std::int8_t) nudge };
    return step;
}

// Every condition, the ends of every range, a step with values but no
// trigger, and rows of their own length, over three patterns.
void fillWithEveryValue (PatternBank& bank)
{
    // The results of ratio are dereferenced unchecked, so a pair added here must be one that it
    // accepts.
    const StepCondition conditions[] { { Type::first, 1, 1 }, { Type::notFirst, 1, 1 }, { Type::fill, 1, 1 },
                                       { Type::notFill, 1, 1 }, { Type::prev, 1, 1 }, { Type::notPrev, 1, 1 },
                                       *StepCondition::ratio (1, 2), *StepCondition::ratio (8, 8), *StepCondition::ratio (3, 7) };
    int i = 0;
    for (const auto& condition : conditions)
    {
        // Condition i goes to part i, step i, each with different numbers: chance runs from 1 to
        // 89, velocity from 1 to 113 and nudge from -6 to 2, so values swapped between steps show
        // up.
        bank.setStep (0, i % 12, i, stepOf (1 + 11 * i, condition, 1 + 14 * i, i - 6));
        ++i;
    }
    bank.setStep (0, 0, 31, stepOf (100, {}, 127, 12));
    // A writer that looked for values only on triggered steps would lose this one.
    bank.setStep (0, 1, 30, stepOf (1, {}, 1, -12, false));
    bank.setStep (4, 11, 0, stepOf (50, *StepCondition::ratio (2, 4), 100, 0));
    bank.setStep (4, 11, 0, PatternBank::Flag::fill, true);
    bank.setRowLength (0, 3, 12);
    // Pattern 11 has no steps at all, only row lengths, so it must be stored for their sake alone.
    bank.setRowLength (11, 0, 1);
    bank.setRowLength (11, 1, 32);
}

// A single line leaves no breaks or indentation between elements, so the tests can match text that
// runs across several tags.
juce::String xmlOf (VelmorinAudioProcessor& processor)
{
    return PatternStorage::toXml (processor.patterns, processor.parameters)->toString (juce::XmlElement::TextFormat().singleLine());
}
}

struct StepValuesStorage : PresetFolderTest {};

TEST_F (StepValuesStorage, PatternsWithoutThemAreWrittenAsBefore)
{
    VelmorinAudioProcessor processor;
    processor.patterns.clear();
    processor.patterns.setLength (1, 8);
    processor.patterns.setStep (1, 2, 0, PatternBank::Flag::trigger, true);
    processor.patterns.setStep (1, 2, 3, PatternBank::Flag::accent, true);
    const auto plain = xmlOf (processor);
    EXPECT_TRUE (plain.contains (R"(<PATTERNS version="1" )")) << plain;
    // Bit n of a mask is step n: the trigger on step 0 gives 00000001 and the accent on step 3
    // gives 00000008. The fill mask is written even when zero. Part 2 must be the only part in B,
    // with no pattern after it.
    EXPECT_TRUE (plain.endsWith (R"(><PATTERN name="B" length="8"><PART index="2" trigger="00000001" accent="00000008" fill="00000000"/></PATTERN></PATTERNS>)"))
        << plain;

    // A row's own length alone makes the new version.
    processor.patterns.setRowLength (1, 2, 12);
    // The row may be longer than its pattern, here 12 steps against 8.
    EXPECT_TRUE (xmlOf (processor).contains (R"(version="2")"));
    EXPECT_TRUE (xmlOf (processor).contains (R"(fill="00000000" length="12"/>)"));
}

TEST_F (StepValuesStorage, EveryValueSurvivesSaveLoadSaveToTheByte)
{
    VelmorinAudioProcessor source;
    source.patterns.clear();
    fillWithEveryValue (source.patterns);

    juce::MemoryBlock first, second;
    source.getStateInformation (first);
    VelmorinAudioProcessor restored;
    restored.setStateInformation (first.getData(), (int) first.getSize());
    restored.getStateInformation (second);
    // Equal bytes alone don't prove that the values survived: one dropped by the first save would
    // be absent from the second too. Hence the comparison with the source patterns below.
    EXPECT_EQ (first, second);
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        EXPECT_EQ (restored.patterns.get (pattern), source.patterns.get (pattern)) << "pattern " << pattern;

    ASSERT_TRUE (source.kits.saveUserKit ("Every Value").wasOk());
    VelmorinAudioProcessor loaded;
    // Set before the load, because the comparison below needs the kit's patterns and not just its
    // sounds. Index 0 expects the kit saved above to be first in the listing.
    loaded.setKitsLoadPatterns (true);
    loaded.kits.loadUserKit (PresetFolder::listUserKits(), 0);
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        EXPECT_EQ (loaded.patterns.get (pattern), source.patterns.get (pattern)) << "kit, pattern " << pattern;
}

TEST_F (StepValuesStorage, AStrangersValuesAreClampedOrDroppedOneByOne)
{
    struct Case { const char* attributes; Step expected; };
    // Numbers out of range go to the nearest end, so a chance of 0 becomes 1. Text that can't be
    // read gives the default instead: chance 100, no condition, velocity 100, nudge 0. In the last
    // case 1e9 counts as unreadable, since clamping would have given a nudge of 12.
    const Case cases[] {
        { R"(chance="0")", stepOf (1, {}, 100, 0) },
        { R"(chance="250")", stepOf (100, {}, 100, 0) },
        { R"(chance="half")", stepOf (100, {}, 100, 0) },
        { R"(condition="9:8")", stepOf (100, {}, 100, 0) },
        { R"(condition="1:1")", stepOf (100, {}, 100, 0) },
        { R"(condition="SOMETIMES")", stepOf (100, {}, 100, 0) },
        { R"(condition="not first")", stepOf (100, {}, 100, 0) },
        { R"(nudge="40")", stepOf (100, {}, 100, 12) },
        { R"(nudge="-40")", stepOf (100, {}, 100, -12) },
        { R"(velocity="0")", stepOf (100, {}, 1, 0) },
        { R"(velocity="300")", stepOf (100, {}, 127, 0) },
        // One bad value leaves the others as they were written.
        { R"(chance="250" condition="SOMETIMES" velocity="40" nudge="-3")", stepOf (100, {}, 40, -3) },
        { R"(chance="30" condition="7:8" velocity="0" nudge="1e9")", stepOf (30, *StepCondition::ratio (7, 8), 1, 0) },
    };

    VelmorinAudioProcessor processor;
    // One processor serves all cases, so a value left over from the case before would also break
    // the equality.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // Mask 00000004 is bit 2, which triggers the step under test. Index 32 is one past the
        // last step, and "x" must not be taken for step 0; neither may leave its chance of 5
        // anywhere in the pattern.
        const auto xml = juce::String (R"(<PATTERNS version="2"><PATTERN name="C" length="8"><PART index="5" trigger="00000004">)")
                         + "<STEP index=\"2\" " + c.attributes + "/><STEP index=\"32\" chance=\"5\"/><STEP index=\"x\" chance=\"5\"/>"
                         + R"(</PART></PATTERN></PATTERNS>)";
        PatternStorage::read (*juce::parseXML (xml), processor.patterns, processor.parameters);

        PatternBank::Pattern expected;
        expected.length = 8;
        expected.setStep (5, 2, c.expected);
        EXPECT_EQ (processor.patterns.get (2), expected);
    }

    // Row lengths: too long is clamped, zero, negative or not a number is the pattern's.
    const auto rows = juce::parseXML (R"(<PATTERNS version="2"><PATTERN name="A"><PART index="0" length="99"/>)"
                                      R"(<PART index="1" length="0"/><PART index="2" length="-3"/><PART index="3" length="x"/>)"
                                      R"(<PART index="4" length="5"/></PATTERN></PATTERNS>)");
    PatternStorage::read (*rows, processor.patterns, processor.parameters);
    const auto a = processor.patterns.get (0);
    // A length of 0 stands for the pattern's own. Parts 5 to 11 have no element and stay at 0 as
    // well.
    EXPECT_EQ (a.rowLengths, (std::array<int, 12> { 32, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0 }));
}
