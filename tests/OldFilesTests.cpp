// Host states and kits saved before patterns existed load as they always did:
// the same sound, rendered to the same bits, with the sequencer off and no
// patterns. The files were saved by release 1.5.0; the expected renders are
// of that release too.

#include "DemoPattern.h"
#include "OfflineRenderer.h"
#include "StateTestHelpers.h"

using namespace testing_helpers;

namespace
{
struct OldFiles : PresetFolderTest
{
    static juce::File data (const char* name) { return juce::File (VELMORIN_TEST_DATA).getChildFile (name); }

    // FNV-1a over the samples' bits: a render of the demo pattern with every
    // generator seeded.
    static juce::uint64 renderFingerprint (VelmorinAudioProcessor& processor)
    {
        OfflineRenderSettings settings;
        settings.tailSeconds = 0.5;
        const auto audio = renderOffline (processor, makeDemoPattern(), settings);
        juce::uint64 hash = 14695981039346656037ull;
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* bytes = reinterpret_cast<const unsigned char*> (audio.getReadPointer (channel));
            for (size_t i = 0; i < (size_t) audio.getNumSamples() * sizeof (float); ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
        return hash;
    }

    // Every part in a group before the load, so that the load is seen to set them.
    static void groupEveryPart (VelmorinAudioProcessor& processor)
    {
        for (int part = 0; part < 12; ++part)
            setPlainValue (processor, chokeGroupParameterId (part), 2.0f);
    }

    static bool everyPartInNoGroup (VelmorinAudioProcessor& processor)
    {
        for (int part = 0; part < 12; ++part)
            if (plainValue (processor, chokeGroupParameterId (part)) != 0.0f)
                return false;
        return true;
    }

    static constexpr juce::int64 seed = 11;
};
}

TEST_F (OldFiles, AHostStateLoadsAndSoundsAsBefore)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (data ("state-1.5.0.bin").loadFileAsData (blob));

    VelmorinAudioProcessor processor;
    processor.seedRandomGenerators (seed);
    processor.patterns.setStep (0, 0, 0, PatternBank::Flag::trigger, true); // what came before is replaced
    groupEveryPart (processor);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (everyPartInNoGroup (processor));

    EXPECT_EQ (processor.kitName, "Technoid_Kit");
    EXPECT_EQ (processor.parameters.getParameter (ParameterIds::sequencerOn)->getValue(), 0.0f);
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
        EXPECT_EQ (processor.patterns.get (pattern), PatternBank::Pattern {}) << pattern;
    EXPECT_EQ (renderFingerprint (processor), 9139806390214280313ull);
}

TEST_F (OldFiles, AUserKitLoadsAndSoundsAsBefore)
{
    VelmorinAudioProcessor processor;
    processor.seedRandomGenerators (seed);
    const auto patternsBefore = processor.patterns.get (0);
    groupEveryPart (processor);
    ASSERT_TRUE (processor.kits.loadKitFileNamedAfterItself (data ("kit-1.5.0.vlp")).wasOk());
    EXPECT_TRUE (everyPartInNoGroup (processor));

    // A kit without patterns keeps the ones there are.
    EXPECT_EQ (processor.patterns.get (0), patternsBefore);
    EXPECT_EQ (processor.parameters.getParameter (ParameterIds::sequencerOn)->getValue(), 0.0f);
    EXPECT_EQ (renderFingerprint (processor), 18332349035812536266ull);
}
