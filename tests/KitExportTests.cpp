// The kit exported as samples and an SFZ file, read back by a strict reader
// that knows only the headers and opcodes the export promises.

#include "KitExport.h"
#include "StateTestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <set>
#include <thread>

using namespace testing_helpers;

namespace
{
struct Region
{
    int key = -1, lovel = -1, hivel = -1, seqLength = 1, seqPosition = 1, group = 0, offBy = 0;
    juce::String sample;
};

// Headers <control>, <global>, <group>, <region>; the opcodes below; "//" comments.
std::vector<Region> readSfz (const juce::File& file, juce::String& defaultPath, juce::String& loopMode)
{
    std::vector<Region> regions;
    Region group;
    for (auto line : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        line = line.upToFirstOccurrenceOf ("//", false, false).trim();
        if (line.isEmpty())
            continue;

        const auto header = line.upToFirstOccurrenceOf (">", true, false);
        Region* target = nullptr;
        if (header == "<group>")
            target = &(group = Region {});
        else if (header == "<region>")
            target = &regions.emplace_back (group);
        else
            EXPECT_TRUE (header == "<control>" || header == "<global>") << line;

        // A sample's name runs to the end of its line.
        auto opcodes = line.fromFirstOccurrenceOf (">", false, false).trim();
        if (opcodes.contains ("sample="))
        {
            EXPECT_NE (target, nullptr);
            if (target != nullptr)
                target->sample = opcodes.fromFirstOccurrenceOf ("sample=", false, false);
            opcodes = opcodes.upToFirstOccurrenceOf ("sample=", false, false);
        }

        auto tokens = juce::StringArray::fromTokens (opcodes, " ", "");
        tokens.removeEmptyStrings();
        for (const auto& opcode : tokens)
        {
            const auto name = opcode.upToFirstOccurrenceOf ("=", false, false);
            const auto value = opcode.fromFirstOccurrenceOf ("=", false, false);
            if (name == "default_path") defaultPath = value;
            else if (name == "loop_mode") loopMode = value;
            else if (target == nullptr) ADD_FAILURE() << "opcode outside a group or region: " << opcode;
            else if (name == "key") target->key = value.getIntValue();
            else if (name == "lovel") target->lovel = value.getIntValue();
            else if (name == "hivel") target->hivel = value.getIntValue();
            else if (name == "seq_length") target->seqLength = value.getIntValue();
            else if (name == "seq_position") target->seqPosition = value.getIntValue();
            else if (name == "group") target->group = value.getIntValue();
            else if (name == "off_by") target->offBy = value.getIntValue();
            else ADD_FAILURE() << "unknown opcode " << opcode;
        }
    }
    return regions;
}

struct KitExportTest : PresetFolderTest
{
    ~KitExportTest() override { parent.deleteRecursively(); }

    juce::MemoryBlock stateOfKit (const juce::String& kit, std::function<void (VelmorinAudioProcessor&)> change = {})
    {
        VelmorinAudioProcessor processor;
        processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (processor.factoryKits.names.indexOf (kit)));
        if (change)
            change (processor);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    juce::File exportKit (const juce::MemoryBlock& state, juce::int64 seed = 1)
    {
        juce::File written;
        const KitExport::Settings settings { 48000.0, seed };
        const auto result = KitExport::write (*KitExport::makeEngine (state, settings), parent, settings, nullptr, written);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return written;
    }

    juce::TemporaryFile tempFolder;
    juce::File parent = tempFolder.getFile();
    juce::AudioFormatManager formats;
};
}

TEST_F (KitExportTest, EveryNoteAndVelocityPlaysOneCompleteSoundingSample)
{
    formats.registerBasicFormats();
    const auto folder = exportKit (stateOfKit ("Leftfield_Kit"));
    EXPECT_EQ (folder, parent.getChildFile ("Leftfield_Kit"));

    juce::String defaultPath, loopMode;
    const auto regions = readSfz (folder.getChildFile ("Leftfield_Kit.sfz"), defaultPath, loopMode);
    EXPECT_EQ (defaultPath, "samples/");
    EXPECT_EQ (loopMode, "one_shot");

    for (int key = 36; key <= 47; ++key)
        for (int velocity = 1; velocity <= 127; ++velocity)
        {
            // Exactly one region per round-robin position, positions 1 to N.
            std::set<int> positions;
            int length = 0;
            for (const auto& r : regions)
                if (r.key == key && r.lovel <= velocity && velocity <= r.hivel)
                {
                    EXPECT_TRUE (positions.insert (r.seqPosition).second) << key << "/" << velocity;
                    length = r.seqLength;
                }
            ASSERT_GT (length, 0) << "gap at key " << key << ", velocity " << velocity;
            EXPECT_EQ ((int) positions.size(), length) << key << "/" << velocity;
            EXPECT_EQ (*positions.rbegin(), length);
        }

    std::map<int, std::set<juce::String>> samplesOfKey;
    for (const auto& r : regions)
    {
        EXPECT_EQ (r.group, r.offBy);
        samplesOfKey[r.key].insert (r.sample);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.getChildFile (defaultPath + r.sample)));
        ASSERT_NE (reader, nullptr) << r.sample;
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_LE (reader->lengthInSamples, 480000);

        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f) << r.sample;
        const auto lastFiveMs = juce::jmin (240, audio.getNumSamples());
        EXPECT_LT (audio.getMagnitude (audio.getNumSamples() - lastFiveMs, lastFiveMs), 1.0e-4f) << r.sample;
        EXPECT_EQ (audio.getSample (0, audio.getNumSamples() - 1), 0.0f) << r.sample;
    }

    // Part C's kick varies from hit to hit: four different samples a layer.
    EXPECT_EQ (samplesOfKey[36].size(), 12u);
    juce::MemoryBlock first, second;
    folder.getChildFile ("samples/01_C_KICK_Dust_v127_rr1.wav").loadFileAsData (first);
    folder.getChildFile ("samples/01_C_KICK_Dust_v127_rr2.wav").loadFileAsData (second);
    EXPECT_NE (first, second);
}

TEST_F (KitExportTest, HitsWithoutVariationMakeOneSampleAndMonoKitsChoke)
{
    const auto state = stateOfKit ("Leftfield_Kit", [] (VelmorinAudioProcessor& p)
    {
        p.bulkActions.clearAllRandomRanges();
        for (int part = 0; part < numParts; ++part)
            p.parameters.getParameter (partParameterIdString (PartParam::velocityRandomAmount, part))->setValueNotifyingHost (0.0f);
        p.parameters.getParameter ("polyphony")->setValueNotifyingHost (0.0f);
    });

    juce::String defaultPath, loopMode;
    const auto folder = exportKit (state);
    const auto regions = readSfz (folder.getChildFile ("Leftfield_Kit.sfz"), defaultPath, loopMode);
    EXPECT_EQ (regions.size(), 36u);
    for (const auto& r : regions)
    {
        EXPECT_EQ (r.seqLength, 1);
        EXPECT_EQ (r.group, 1);
        EXPECT_EQ (r.offBy, 1);
    }
    EXPECT_EQ (folder.getChildFile ("samples").getNumberOfChildFiles (juce::File::findFiles), 36);
}

TEST_F (KitExportTest, ChokeGroupsAreTheInstrumentsGroupsAndLeaveTheSamplesAlone)
{
    const int groups[numParts] { 0, 0, 0, 0, 1, 1, 2, 2, 3, 4, 4, 0 };
    const auto withGroups = [&groups] (VelmorinAudioProcessor& p)
    {
        for (int part = 0; part < numParts; ++part)
            setPlainValue (p, chokeGroupParameterId (part), (float) groups[part]);
    };
    const auto withoutGroups = [] (VelmorinAudioProcessor& p)
    {
        for (int part = 0; part < numParts; ++part)
            setPlainValue (p, chokeGroupParameterId (part), 0.0f);
    };

    juce::String defaultPath, loopMode;
    const auto grouped = exportKit (stateOfKit ("Technoid_Kit", withGroups), 7);
    const auto regions = readSfz (grouped.getChildFile ("Technoid_Kit.sfz"), defaultPath, loopMode);
    ASSERT_FALSE (regions.empty());
    for (const auto& r : regions)
    {
        EXPECT_EQ (r.group, groups[r.key - KitExport::firstNote]) << r.key;
        EXPECT_EQ (r.offBy, r.group) << r.key;
    }

    // Each sample is one hit alone: the same bytes as without groups.
    const auto ungrouped = exportKit (stateOfKit ("Technoid_Kit", withoutGroups), 7);
    const auto samples = grouped.getChildFile ("samples").findChildFiles (juce::File::findFiles, false);
    EXPECT_FALSE (samples.isEmpty());
    for (const auto& file : samples)
    {
        juce::MemoryBlock a, b;
        ASSERT_TRUE (file.loadFileAsData (a));
        ASSERT_TRUE (ungrouped.getChildFile ("samples").getChildFile (file.getFileName()).loadFileAsData (b));
        EXPECT_TRUE (a == b) << file.getFileName();
    }
}

TEST_F (KitExportTest, TheSameSeedGivesTheSameFilesInANewFolderWhereverMorphStands)
{
    const auto state = stateOfKit ("Glitch_Kit");
    const auto first = exportKit (state, 42);
    const auto second = exportKit (state, 42);
    EXPECT_EQ (second, parent.getChildFile ("Glitch_Kit 2"));
    const auto morphed = exportKit (stateOfKit ("Glitch_Kit", [] (VelmorinAudioProcessor& p)
                                                {
                                                    p.soundsBActions.loadKitAsB (*p.factoryKits.getPreset (11));
                                                    setPlainValue (p, ParameterIds::morph, 100.0f);
                                                }),
                                    42);

    for (const auto& folder : { second, morphed })
    {
        int compared = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (first, true, "*", juce::File::findFiles))
        {
            const auto twin = folder.getChildFile (entry.getFile().getRelativePathFrom (first));
            juce::MemoryBlock a, b;
            entry.getFile().loadFileAsData (a);
            twin.loadFileAsData (b);
            EXPECT_EQ (a, b) << twin.getFullPathName();
            ++compared;
        }
        EXPECT_GT (compared, 12);
    }
}

TEST_F (KitExportTest, AFailedOrCancelledExportLeavesNothing)
{
    const auto state = stateOfKit ("Leftfield_Kit");
    juce::File written;

    // A parent that cannot be a folder, even for root.
    const auto blocker = parent.getChildFile ("file");
    ASSERT_TRUE (parent.createDirectory() && blocker.replaceWithText ("x"));
    const auto unwritable = KitExport::write (*KitExport::makeEngine (state, {}), blocker.getChildFile ("kits"), {}, nullptr, written);
    EXPECT_TRUE (unwritable.failed());
    EXPECT_TRUE (unwritable.getErrorMessage().startsWith ("Could not")) << unwritable.getErrorMessage();

    // Cancelled half way, while another instance plays on: its output is untouched.
    VelmorinAudioProcessor live, reference;
    for (auto* p : { &live, &reference })
    {
        p->seedRandomGenerators (9);
        p->prepareToPlay (48000.0, 256);
    }
    const auto renderPattern = [] (VelmorinAudioProcessor& p, juce::MemoryBlock& out)
    {
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 256);
        for (int block = 0; block < 2000; ++block)
        {
            juce::MidiBuffer midi;
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block / 8 % 12, (juce::uint8) 100), block % 256);
            p.processBlock (buffer, midi);
            out.append (buffer.getReadPointer (0), sizeof (float) * 256);
        }
    };

    juce::MemoryBlock liveOut, referenceOut;
    std::thread audio ([&] { renderPattern (live, liveOut); });
    int calls = 0;
    const auto cancelled = KitExport::write (*KitExport::makeEngine (state, {}), parent, {}, [&] (double) { return ++calls < 60; }, written);
    audio.join();
    renderPattern (reference, referenceOut);

    EXPECT_EQ (cancelled.getErrorMessage(), "Cancelled");
    EXPECT_EQ (parent.getNumberOfChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles), 0);
    EXPECT_EQ (parent.getNumberOfChildFiles (juce::File::findDirectories), 0);
    EXPECT_EQ (liveOut, referenceOut);
}

TEST_F (KitExportTest, AKitNamedLikeAHomeFolderIsWrittenInTheChosenFolder)
{
    const auto written = exportKit (stateOfKit ("Glitch_Kit", [] (VelmorinAudioProcessor& p) { p.kitName = "~Glitch"; }));
    EXPECT_EQ (written.getParentDirectory(), parent);
    EXPECT_EQ (written.getFileName(), "~Glitch");
    EXPECT_TRUE (juce::File (written.getFullPathName() + "/~Glitch.sfz").existsAsFile());
}
