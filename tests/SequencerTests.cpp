// The sequencer inside the instrument: its hits take the road of MIDI notes,
// patterns are saved with states and kits, a stranger's pattern data is read
// with bounds, and every factory kit plays music at once.

#include "StateTestHelpers.h"
#include "sequencer/PatternMidiFile.h"
#include "state/PatternStorage.h"
#include "state/PluginState.h"

#include <map>
#include <set>

using namespace testing_helpers;

namespace
{
// A host's transport, as a test sets it block by block.
struct FakePlayHead : juce::AudioPlayHead
{
    // Hands back whatever render last wrote into info, so the position has to be set before each
    // processBlock call.
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// Fixture for the sequencer tests. The helpers set and read parameters in plain units and render
// audio through processBlock as a host would, so the tests compare what the whole instrument puts
// out and not just the sequencer's hits.
struct Sequencer : PresetFolderTest
{
    // Takes the plain value, such as 61.5 for swing, and sends it as the 0 to 1 value a host would
    // send. The id must exist, since the pointer is used unchecked.
    static void setParameter (VelmorinAudioProcessor& processor, const char* id, float plain)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // The inverse of setParameter. The value has passed through the 0 to 1 float range, so a
    // fractional setting may come back slightly rounded and needs a tolerance when compared.
    static float parameterValue (VelmorinAudioProcessor& processor, const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Renders `numSamples` in blocks of `blockSize`; with a play head, the host
    // plays from quarter 0 at 120 BPM.
    static juce::AudioBuffer<float> render (VelmorinAudioProcessor& processor, int numSamples, int blockSize,
                                            FakePlayHead* playHead, const juce::MidiBuffer& notes = {})
    {
        // The processor keeps this pointer until the end of render, where it is set back to null:
        // the play head is a local of the test and must not be reached after it is gone.
        processor.setPlayHead (playHead);
        processor.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> result (2, numSamples);
        // As wide as all the processor's outputs, because processBlock expects every channel; only
        // the first two are copied into the result.
        juce::AudioBuffer<float> block (processor.getTotalNumOutputChannels(), blockSize);
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block is shorter when the size does not divide the total: 24000 samples in
            // blocks of 37 make 648 full blocks and one of 24.
            const auto length = juce::jmin (blockSize, numSamples - start);
            if (playHead != nullptr)
            {
                playHead->info.setIsPlaying (true);
                playHead->info.setBpm (120.0);
                // At 120 BPM and 48000 Hz a quarter lasts half a second, 24000 samples, so the
                // position follows from the block's first sample without adding up rounding
                // errors.
                playHead->info.setPpqPosition (start / 24000.0);
            }
            juce::MidiBuffer midi;
            // Takes only the events inside this block and shifts them to block time. With blocks
            // of 512, a note at sample 6000 falls into the block starting at 5632 and gets
            // position 368.
            midi.addEvents (notes, start, length, -start);
            // Shares the memory of block but reports only length samples, so a short last block
            // needs no buffer of its own.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), length);
            processor.processBlock (view, midi);
            for (int c = 0; c < 2; ++c)
                result.copyFrom (c, start, view, c, 0, length);
        }
        processor.setPlayHead (nullptr);
        return result;
    }
};
}

// Two processors with equal seeds render the same two hits, one from its pattern and one from
// MIDI. Any difference in timing, velocity or use of random numbers shows up as a differing
// sample.
TEST_F (Sequencer, AStepPlaysExactlyAsAMidiNoteAtItsSample)
{
    // Part D on step 2 (sample 6000 at 120 BPM, 1/16) and accented on step 4
    // (sample 18000): the same output, bit for bit, as those notes from MIDI.
    for (const auto blockSize : { 37, 512 })
    {
        // New processors for each block size, so that no voice or random state carries over from
        // the run before.
        VelmorinAudioProcessor sequenced, played;
        for (auto* processor : { &sequenced, &played })
            processor->seedRandomGenerators (3);

        // Rate choice 2 is 1/16 and a swing of 50 leaves the steps even, so step index i starts at
        // sample 6000 * i: index 1 at 6000 and index 3 at 18000.
        setParameter (sequenced, ParameterIds::sequencerOn, 1.0f);
        setParameter (sequenced, ParameterIds::stepRate, 2.0f);
        setParameter (sequenced, ParameterIds::swing, 50.0f);
        sequenced.patterns.clear();
        sequenced.patterns.setStep (0, 2, 1, PatternBank::Flag::trigger, true);
        sequenced.patterns.setStep (0, 2, 3, PatternBank::Flag::trigger, true);
        sequenced.patterns.setStep (0, 2, 3, PatternBank::Flag::accent, true);

        juce::MidiBuffer notes;
        // Note 38 is part index 2, counted from note 36. A plain step is expected to match
        // velocity 100 and an accented one 127.
        notes.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 6000);
        notes.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 127), 18000);

        FakePlayHead host;
        const auto expected = render (played, 24000, blockSize, nullptr, notes);
        const auto actual = render (sequenced, 24000, blockSize, &host);
        // Guards the comparison below: two silent buffers would be equal too. The note must sound
        // within 100 samples of its position, and nothing may sound before it.
        ASSERT_GT (expected.getMagnitude (0, 6000, 100), 1.0e-3f);
        EXPECT_EQ (expected.getMagnitude (0, 0, 6000), 0.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 24000; ++i)
                ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "block " << blockSize << ", sample " << i;
    }
}

// Saves one bank by both roads, the host state and a user kit. The data sits at the edges: first
// and last pattern, last part, last step and the greatest length.
TEST_F (Sequencer, PatternsAndSettingsRoundTripThroughStatesAndKits)
{
    VelmorinAudioProcessor source;
    source.patterns.clear();
    source.patterns.setLength (0, 7);
    source.patterns.setLength (11, 32);
    source.patterns.setStep (0, 3, 6, PatternBank::Flag::trigger, true);
    source.patterns.setStep (0, 3, 6, PatternBank::Flag::fill, true);
    source.patterns.setStep (11, 11, 31, PatternBank::Flag::trigger, true);
    source.patterns.setStep (11, 11, 31, PatternBank::Flag::accent, true);
    source.patterns.setStep (5, 0, 20, PatternBank::Flag::trigger, true); // beyond the length, still kept
    // These two must differ from a new processor's values, because the kit check below expects
    // them not to match after loading.
    setParameter (source, ParameterIds::sequencerOn, 1.0f);
    setParameter (source, ParameterIds::pattern, 4.0f);
    setParameter (source, ParameterIds::stepRate, 3.0f);
    setParameter (source, ParameterIds::swing, 61.5f);
    setParameter (source, ParameterIds::fillRate, 4.0f);
    setParameter (source, ParameterIds::tempo, 123.45f);

    // Patterns and the four settings must match in either case. With sequencerState false, the
    // sequencer switch and the chosen pattern must both differ from the source, which shows that
    // the kit left them alone.
    const auto expectSameAsSource = [&source] (VelmorinAudioProcessor& copy, const char* what, bool sequencerState)
    {
        for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
            EXPECT_EQ (copy.patterns.get (pattern), source.patterns.get (pattern)) << what << ", pattern " << pattern;
        for (auto* id : { ParameterIds::stepRate, ParameterIds::swing, ParameterIds::fillRate, ParameterIds::tempo })
            EXPECT_NEAR (parameterValue (copy, id), parameterValue (source, id), 0.005f) << what << ", " << id;
        for (auto* id : { ParameterIds::sequencerOn, ParameterIds::pattern })
            EXPECT_EQ (parameterValue (copy, id) == parameterValue (source, id), sequencerState) << what << ", " << id;
    };

    juce::MemoryBlock state;
    source.getStateInformation (state);
    VelmorinAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    expectSameAsSource (restored, "host state", true);

    // A kit brings its patterns and settings, never the transport's state.
    ASSERT_TRUE (source.kits.saveUserKit ("With Patterns").wasOk());
    // Index 0 is the kit just saved as long as the user folder lists it first; the kitName check
    // confirms that the right one was loaded.
    VelmorinAudioProcessor loaded;
    loaded.kits.loadUserKit (PresetFolder::listUserKits(), 0);
    EXPECT_EQ (loaded.kitName, "With Patterns");
    expectSameAsSource (loaded, "kit", false);
}

// Loads one kit with its patterns, then a second with the patterns kept, and compares against
// pattern and tempo values copied in between.
TEST_F (Sequencer, KitsLoadPatternsUnlessTheUserKeepsThem)
{
    VelmorinAudioProcessor processor;
    auto& kits = processor.factoryKits;
    const auto technoid = kits.names.indexOf ("Technoid_Kit"), hardcore = kits.names.indexOf ("Hardcore_Kit");
    setParameter (processor, ParameterIds::sequencerOn, 1.0f);
    setParameter (processor, ParameterIds::pattern, 2.0f);

    processor.kits.loadFactoryKit (*kits.getPreset (technoid));
    const auto technoidA = processor.patterns.get (0);
    const auto technoidTempo = parameterValue (processor, ParameterIds::tempo);
    // The kit must bring something into pattern A, otherwise the later check that A is unchanged
    // would prove nothing.
    EXPECT_NE (technoidA, PatternBank::Pattern {});
    EXPECT_EQ (parameterValue (processor, ParameterIds::sequencerOn), 1.0f);
    EXPECT_EQ (parameterValue (processor, ParameterIds::pattern), 2.0f);

    // From here a kit changes the sound and the name only; patterns and tempo stay those of the
    // first kit.
    processor.setKitsLoadPatterns (false);
    processor.kits.loadFactoryKit (*kits.getPreset (hardcore));
    EXPECT_EQ (processor.kitName, "Hardcore_Kit");
    EXPECT_EQ (processor.patterns.get (0), technoidA);
    EXPECT_EQ (parameterValue (processor, ParameterIds::tempo), technoidTempo);

    // The choice is the user's, for every instance.
    VelmorinAudioProcessor another;
    // A processor made after the change sees it too, so the choice is not held per instance. It is
    // switched on again to show that the second kit's pattern and tempo do differ from the
    // first's.
    EXPECT_FALSE (another.kitsLoadPatterns());
    another.setKitsLoadPatterns (true);
    another.kits.loadFactoryKit (*kits.getPreset (hardcore));
    EXPECT_NE (another.patterns.get (0), technoidA);
    EXPECT_NE (parameterValue (another, ParameterIds::tempo), technoidTempo);
}

// Feeds well-formed XML with wrong contents to PatternStorage::read, then out-of-range settings,
// then a whole host state with one damaged length.
TEST_F (Sequencer, BadPatternDataIsClampedOrIgnored)
{
    struct Case { const char* what; const char* xml; std::function<void (const PatternBank&)> check; };
    // Builds a check that compares the whole bank: the given pattern must equal expected and every
    // other one must be a default pattern, so data that lands in the wrong place fails as well.
    const auto emptyExcept = [] (int pattern, PatternBank::Pattern expected)
    {
        return [pattern, expected] (const PatternBank& bank)
        {
            for (int p = 0; p < PatternBank::numPatterns; ++p)
                EXPECT_EQ (bank.get (p), p == pattern ? expected : PatternBank::Pattern {}) << "pattern " << p;
        };
    };
    // The trigger mask has one bit per step, lowest bit first: 0xf means steps 0 to 3 and 3 means
    // steps 0 and 1.
    const auto withLength = [] (int length, std::uint32_t trigger = 0)
    {
        PatternBank::Pattern pattern;
        pattern.length = length;
        pattern.parts[0].trigger = trigger;
        return pattern;
    };

    // Numbers out of range are clamped (99 to 32, 0 to 1), while text that is no number leaves the
    // default length of 16. The mask 1ffffffff needs 33 bits and is dropped whole, not cut to 32.
    // Names outside A to L, lower-case names and part indices -1 and 12 are skipped without losing
    // their valid neighbours.
    const Case cases[] = {
        { "length too long", R"(<PATTERNS><PATTERN name="A" length="99"/></PATTERNS>)", emptyExcept (0, withLength (32)) },
        { "length zero", R"(<PATTERNS><PATTERN name="B" length="0"/></PATTERNS>)", emptyExcept (1, withLength (1)) },
        { "length not a number", R"(<PATTERNS><PATTERN name="C" length="lots"/></PATTERNS>)", emptyExcept (2, withLength (16)) },
        { "too many steps", R"(<PATTERNS><PATTERN name="A"><PART index="0" trigger="1ffffffff"/></PATTERN></PATTERNS>)",
          emptyExcept (0, withLength (16)) },
        { "a mask that is not hexadecimal", R"(<PATTERNS><PATTERN name="A"><PART index="0" trigger="xyz"/></PATTERN></PATTERNS>)",
          emptyExcept (0, withLength (16)) },
        { "unknown flags, parts and patterns",
          R"(<PATTERNS><PATTERN name="A"><PART index="0" trigger="f" wobble="1"/><PART index="12" trigger="1"/><PART index="-1" trigger="1"/></PATTERN><PATTERN name="M"/><PATTERN name="a"/><PATTERN/></PATTERNS>)",
          emptyExcept (0, withLength (16, 0xf)) },
        { "foreign elements inside", R"(<PATTERNS><SONG/><PATTERN name="A"><STEP/><PART index="0" trigger="3"/></PATTERN></PATTERNS>)",
          emptyExcept (0, withLength (16, 3)) },
        { "a newer version", R"(<PATTERNS version="9"><PATTERN name="A"><PART index="0" trigger="1"/></PATTERN></PATTERNS>)",
          emptyExcept (0, withLength (16, 1)) },
    };

    // One processor serves all cases on purpose: each read has to replace the whole bank, or the
    // length of 32 left in A by the first case would fail the second.
    VelmorinAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto element = juce::parseXML (c.xml);
        // parseXML returns null for malformed text, so this catches a typing error in a case
        // before the pointer is used.
        ASSERT_NE (element, nullptr);
        PatternStorage::read (*element, processor.patterns, processor.parameters);
        c.check (processor.patterns);
    }

    // Settings out of range are clamped, unknown choices ignored.
    setParameter (processor, ParameterIds::stepRate, 1.0f);
    // Known values set beforehand make "ignored" visible: rate 1 and fill rate 2 must survive the
    // unknown choices, while swing 300 ends at 75 and tempo -5 at 40.
    setParameter (processor, ParameterIds::fillRate, 2.0f);
    const auto settings = juce::parseXML (R"(<PATTERNS rate="1/64" swing="300" fillRate="nan" tempo="-5"/>)");
    PatternStorage::read (*settings, processor.patterns, processor.parameters);
    EXPECT_EQ (parameterValue (processor, ParameterIds::stepRate), 1.0f);
    EXPECT_EQ (parameterValue (processor, ParameterIds::swing), 75.0f);
    EXPECT_EQ (parameterValue (processor, ParameterIds::fillRate), 2.0f);
    EXPECT_EQ (parameterValue (processor, ParameterIds::tempo), 40.0f);

    // A host state with a cut pattern element still loads everything else.
    VelmorinAudioProcessor source;
    juce::MemoryBlock state;
    source.kits.loadFactoryKit (*source.factoryKits.getPreset (0));
    source.getStateInformation (state);
    auto text = PluginState::unwrapBlob (state.getData(), (int) state.getSize())->toString();
    // Puts -4 in front of the stored digits, so a length of 16 becomes -416, which must be clamped
    // to 1. If the text were not found, the length check at the end would fail unless A already
    // had length 1.
    text = text.replace ("<PATTERN name=\"A\" length=\"", "<PATTERN name=\"A\" length=\"-4");
    juce::MemoryBlock damaged;
    // Packs the edited XML as a host state again, so that it is loaded by the same call a host
    // makes.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), damaged);
    VelmorinAudioProcessor restored;
    restored.setStateInformation (damaged.getData(), (int) damaged.getSize());
    EXPECT_EQ (restored.kitName, "Clicking_Kit");
    EXPECT_EQ (restored.patterns.lengthOf (0), 1);
}

// Loads the kits one after another into the same processor and renders a second of each without a
// play head or notes, so the sound can come only from the kit's own patterns.
TEST_F (Sequencer, EveryFactoryKitPlaysMusicAtOnce)
{
    // Seeded: a Randomized kit's trigger chance may skip every part of a step.
    VelmorinAudioProcessor processor;
    processor.seedRandomGenerators (1);
    for (int kit = 0; kit < processor.factoryKits.size(); ++kit)
    {
        SCOPED_TRACE (processor.factoryKits.names[kit].toStdString());
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (kit));
        int patterns = 0;
        // Counts patterns that differ from the default one in any way, so a changed length counts
        // as well as a step.
        for (int p = 0; p < PatternBank::numPatterns; ++p)
            patterns += processor.patterns.get (p) != PatternBank::Pattern {} ? 1 : 0;
        EXPECT_GE (patterns, 4);

        // PLAY: the sequencer on, running from its own clock.
        setParameter (processor, ParameterIds::sequencerOn, 1.0f);
        processor.setFreeRunning (true);
        const auto audio = render (processor, 48000, 512, nullptr);
        // 4800 samples are the first tenth of a second. The RMS check after it covers the whole
        // second, so one short click at the start is not enough.
        EXPECT_GT (audio.getMagnitude (0, 0, 4800), 0.01f) << "the first step sounds";
        EXPECT_GT (audio.getRMSLevel (0, 0, 48000), 0.01f);
        processor.setFreeRunning (false);
    }
}

TEST_F (Sequencer, EveryFactoryKitHasAPatternThatVaries)
{
    VelmorinAudioProcessor processor;
    processor.setKitsLoadPatterns (true);
    // Sets of kit names, so that a kit with many such steps counts once and the limits at the end
    // are numbers of kits.
    std::set<juce::String> withChance, withFillSteps;
    for (int kit = 0; kit < processor.factoryKits.size(); ++kit)
    {
        const auto name = processor.factoryKits.names[kit];
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (kit));
        auto varies = false;
        for (int p = 0; p < PatternBank::numPatterns; ++p)
        {
            const auto pattern = processor.patterns.get (p);
            varies = varies || pattern.usesStepValues();
            // Runs to maxSteps and not to the pattern's length, so steps kept beyond the length
            // are looked at too.
            for (int part = 0; part < PatternBank::numParts; ++part)
                for (int s = 0; s < PatternBank::maxSteps; ++s)
                {
                    const auto step = pattern.step (part, s);
                    // Chance and condition matter only on a step that triggers, so values on a
                    // silent step do not count.
                    if (step.trigger && step.values.chance < 100)
                        withChance.insert (name);
                    if (step.trigger && step.values.condition.type == StepCondition::Type::fill)
                        withFillSteps.insert (name);
                }
        }
        EXPECT_TRUE (varies) << name;
    }
    EXPECT_GE (withChance.size(), 3u);
    EXPECT_GE (withFillSteps.size(), 3u);
}

// Takes a chain and the song settings through a host state and a kit, which treat them
// differently: the state restores both, the kit only the chain.
TEST_F (Sequencer, AChainAndTheSongSettingsSurviveStatesAndKits)
{
    VelmorinAudioProcessor source;
    source.patterns.setLength (2, 12);
    PatternChain::Entries chain;
    // Each entry is a pattern index and its passes: A four times, C once, L sixteen times, then A
    // again, since a pattern may come back later in the chain.
    for (const auto entry : { PatternChain::Entry { 0, 4 }, { 2, 1 }, { 11, 16 }, { 0, 2 } })
        chain.add (entry);
    source.patterns.chain.set (chain);
    setParameter (source, ParameterIds::chain, 1.0f);
    setParameter (source, ParameterIds::patternSelect, 16.0f);
    setParameter (source, ParameterIds::patternSwitch, 1.0f);
    setParameter (source, ParameterIds::autoFill, 5.0f);

    // save, load, save: the same bytes.
    juce::MemoryBlock first, second;
    source.getStateInformation (first);
    VelmorinAudioProcessor restored;
    restored.setStateInformation (first.getData(), (int) first.getSize());
    restored.getStateInformation (second);
    // Comparing the bytes also covers data that none of the checks below name. Those checks are
    // still needed, as a value lost in both saves could go unnoticed here.
    EXPECT_EQ (first, second);
    EXPECT_EQ (restored.patterns.chain.get(), chain);
    EXPECT_EQ (restored.sequencerSettings().selectChannel, 16);
    EXPECT_EQ (restored.sequencerSettings().switchAt, StepSequencer::Settings::Switch::bar);
    EXPECT_EQ (restored.sequencerSettings().autoFill, StepSequencer::Settings::AutoFill::entry);
    EXPECT_TRUE (restored.sequencerSettings().chain);

    // A kit brings its chain as it brings its patterns, and only then.
    ASSERT_TRUE (source.kits.saveUserKit ("With A Chain").wasOk());
    VelmorinAudioProcessor loaded;
    loaded.kits.loadUserKit (PresetFolder::listUserKits(), 0);
    EXPECT_EQ (loaded.patterns.chain.get(), chain);
    EXPECT_FALSE (loaded.sequencerSettings().chain) << "the song settings are the player's, as Sequencer and Pattern are";
    // With patterns kept, the factory kit's own chain must not replace the one the user kit
    // brought.
    loaded.setKitsLoadPatterns (false);
    loaded.kits.loadFactoryKit (*loaded.factoryKits.getPreset (0));
    EXPECT_EQ (loaded.patterns.chain.get(), chain);

    // Without entries nothing of a chain is written.
    source.patterns.chain.clear();
    // Leaving the element out loses nothing, because reading patterns without it gives an empty
    // chain, as the next test checks.
    EXPECT_EQ (PatternStorage::toXml (source.patterns, source.parameters)->getChildByName ("CHAIN"), nullptr);
}

// Of the ten entries written out, A, B, C and the last L survive, with passes 4, 0 raised to 1, 99
// lowered to 16, and 2 with its spaces ignored. An unknown or lower-case pattern, a missing
// attribute, passes that are no number and a foreign element each drop just that entry.
TEST_F (Sequencer, BadChainEntriesAreClampedOrDroppedOneByOne)
{
    juce::String xml ("<PATTERNS><CHAIN>"
                      "<ENTRY pattern=\"A\" passes=\"4\"/><ENTRY pattern=\"Q\" passes=\"2\"/><ENTRY pattern=\"B\" passes=\"0\"/>"
                      "<ENTRY pattern=\"C\" passes=\"99\"/><ENTRY pattern=\"D\" passes=\"lots\"/><ENTRY passes=\"3\"/>"
                      "<ENTRY pattern=\"L\"/><FOREIGN pattern=\"E\" passes=\"1\"/><ENTRY pattern=\"e\" passes=\"1\"/>"
                      "<ENTRY pattern=\"L\" passes=\" 2 \"/>");
    // Seventy more after the four valid ones make 74, more than the chain holds; the surplus at
    // the end is dropped and the earlier entries keep their places.
    for (int i = 0; i < 70; ++i)
        xml << "<ENTRY pattern=\"F\" passes=\"1\"/>";
    xml << "</CHAIN></PATTERNS>";

    VelmorinAudioProcessor processor;
    PatternStorage::read (*juce::parseXML (xml), processor.patterns, processor.parameters);
    const auto chain = processor.patterns.chain.get();
    // Has to stop the test on failure, because the checks below index entries up to 63.
    ASSERT_EQ (chain.size, PatternChain::maxEntries);
    const PatternChain::Entry first[] { { 0, 4 }, { 1, 1 }, { 2, 16 }, { 11, 2 }, { 5, 1 } };
    for (size_t i = 0; i < std::size (first); ++i)
        EXPECT_EQ (chain.entries[i], first[i]) << "entry " << i;
    EXPECT_EQ (chain.entries[63], (PatternChain::Entry { 5, 1 }));

    // A patterns element without a chain leaves none.
    PatternStorage::read (*juce::parseXML ("<PATTERNS/>"), processor.patterns, processor.parameters);
    // The processor still held the full chain, so this shows that reading replaces the chain and
    // does not add to it.
    EXPECT_EQ (processor.patterns.chain.get().size, 0);
}

// Renders the same processor several times, seeding it again before the renders that are compared.
// The patterns in play are silent there, so the part note is all that can be heard.
TEST_F (Sequencer, APatternSelectNoteNeverSoundsAndANoteBesideItPlays)
{
    // Pattern C plays nothing; pattern A plays part 0 on every step.
    VelmorinAudioProcessor processor;
    processor.patterns.clear();
    for (int s = 0; s < 16; ++s)
        processor.patterns.setStep (0, 0, s, PatternBank::Flag::trigger, true);
    setParameter (processor, ParameterIds::sequencerOn, 1.0f);
    setParameter (processor, ParameterIds::patternSelect, 16.0f);
    processor.seedRandomGenerators (5);

    // Channel 16 matches the Pattern Select setting above, and noteFor (2) is the note that picks
    // pattern C. The part note uses channel 1 and part 7, which no pattern plays.
    const auto pick = juce::MidiMessage::noteOn (16, PatternPicks::noteFor (2), (juce::uint8) 100);
    const auto part = juce::MidiMessage::noteOn (1, 36 + 7, (juce::uint8) 100);
    FakePlayHead host;
    juce::MidiBuffer pickOnly, both, partOnly;
    pickOnly.addEvent (pick, 0);
    both.addEvent (pick, 0);
    both.addEvent (part, 0);
    partOnly.addEvent (part, 0);

    // The pick at the song's first sample takes C at once: silence.
    const auto picked = render (processor, 24000, 512, &host, pickOnly);
    // Exactly zero: had step 0 of pattern A sounded before the pick took effect, part 0 would be
    // heard.
    EXPECT_EQ (picked.getMagnitude (0, 0, 24000), 0.0f);
    EXPECT_EQ (processor.sequencer.getPlayingPattern(), 2);

    // Beside a part note, the pick only picks: the same samples as the note alone.
    processor.seedRandomGenerators (5);
    const auto withPick = render (processor, 24000, 512, &host, both);
    processor.seedRandomGenerators (5);
    setParameter (processor, ParameterIds::pattern, 1.0f); // B, empty too: the pick's C and B both sound nothing
    setParameter (processor, ParameterIds::patternSelect, 0.0f);
    const auto alone = render (processor, 24000, 512, &host, partOnly);
    // Keeps the comparison below from passing on two silent renders.
    EXPECT_GT (alone.getMagnitude (0, 0, 24000), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 24000; ++i)
            ASSERT_EQ (withPick.getSample (c, i), alone.getSample (c, i)) << "channel " << c << ", sample " << i;

    // With Pattern Select OFF the same note plays its part.
    processor.seedRandomGenerators (5);
    // Pattern B is still chosen and empty, so the sound can come only from the pick note, now
    // treated as an ordinary one.
    EXPECT_GT (render (processor, 24000, 512, &host, pickOnly).getMagnitude (0, 0, 24000), 0.01f);
}

TEST_F (Sequencer, EveryFactoryKitHasASongAndAPatternWhosePassesDiffer)
{
    VelmorinAudioProcessor processor;
    // The choice is shared by all instances and another test may have switched it off, so it is
    // set here before the patterns are examined.
    processor.setKitsLoadPatterns (true);
    for (int kit = 0; kit < processor.factoryKits.size(); ++kit)
    {
        const auto name = processor.factoryKits.names[kit];
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (kit));
        EXPECT_FALSE (processor.sequencerSettings().chain) << name << " starts as before";

        const auto settings = processor.sequencerSettings();
        // Length of the whole chain in quarters, divided by four to give bars of 4/4.
        const auto bars = PatternMidiFile::chainQuarters (processor.patterns, processor.patterns.chain.get(), settings.rateIndex) / 4.0;
        EXPECT_GE (bars, 16.0) << name;
        EXPECT_LE (bars, 32.0) << name;

        // Some pattern plays a pass unlike its first within 8 bars, by chance,
        // condition or a row of its own length.
        auto differs = false;
        for (int p = 0; p < PatternBank::numPatterns && ! differs; ++p)
        {
            const auto pattern = processor.patterns.get (p);
            // Length of one pass in ticks: 16 steps of 1/16 are four quarters. It must match the
            // file's own ticks, as notes are sorted into passes by it.
            const auto passTicks = juce::roundToInt (pattern.length * StepSequencer::quartersPerStep (settings.rateIndex)
                                                     * PatternMidiFile::ticksPerQuarter);
            // Writes 32 quarters, the 8 bars, as notes, so that passes can be compared without
            // rendering audio.
            const auto file = PatternMidiFile::make (pattern, settings, 120.0, 32.0, 1);
            std::map<int, std::set<std::pair<int, int>>> passes; // pass: (tick in the pass, note)
            for (const auto* event : *file.getTrack (0))
                if (event->message.isNoteOn())
                {
                    const auto tick = juce::roundToInt (event->message.getTimeStamp());
                    // Division gives the pass and the remainder the place in it: a note 5 ticks
                    // into the second pass is stored as pass 1, tick 5. Velocity is left out, so
                    // passes that differ only in loudness count as equal.
                    passes[tick / passTicks].insert ({ tick % passTicks, event->message.getNoteNumber() });
                }
            // Only passes that end within the 32 quarters are compared, since a cut one would
            // differ just by being cut. With 12 steps of 1/16 a pass is 3 quarters, so pass 9 ends
            // at 30 and counts, while pass 10 would end at 33 and does not. A pass without notes
            // has no entry and is not compared.
            for (const auto& [pass, hits] : passes)
                differs = differs || (pass > 0 && (pass + 1) * passTicks <= 32 * PatternMidiFile::ticksPerQuarter && hits != passes[0]);
        }
        EXPECT_TRUE (differs) << name;
    }
}
