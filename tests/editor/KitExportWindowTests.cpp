// "EXPORT KIT AS SAMPLES..." from the window: the progress box over it, the
// outcome it reports, CANCEL, and the editor closing while an export runs.

#include "MainComponentTestHelpers.h"

#include <atomic>
#include <thread>

using namespace window_testing;
using namespace testing_helpers;

namespace
{
// Exports a kit from the open window into a temporary folder and checks both what the progress box
// says and what is on disk. An export goes on while the message loop runs, so its outcome is read
// only after waiting for it. One test lets it succeed and then fail, the other cancels it and
// closes the editor under it while audio runs.
struct ExportFromTheWindow : PresetFolderTest
{
    ~ExportFromTheWindow() override { parent.deleteRecursively(); }

    juce::String exportMessage (MainComponent& main)
    {
        // The box must exist already, so exportKitTo comes first; a missing label gives a text
        // that fails the comparison instead of a null access.
        auto* label = dynamic_cast<juce::Label*> (find (*main.getExportProgress(), withId ("exportMessage")));
        return label != nullptr ? label->getText() : "(no message)";
    }

    static void waitUntilFinished (MainComponent& main)
    {
        runMessageLoopUntil (60000, [&] { return main.getExportProgress()->hasFinished(); });
        runMessageLoop (250); // the box's timer shows the outcome
    }

    int foldersIn (const juce::File& folder) const { return folder.getNumberOfChildFiles (juce::File::findDirectories); }

    VelmorinAudioProcessor processor;
    juce::TemporaryFile temporary;
    // TemporaryFile only picks an unused name, so nothing exists here until an export makes the
    // folder.
    juce::File parent = temporary.getFile();
};
}

TEST_F (ExportFromTheWindow, ReportsWhereTheKitWentOrWhyNot)
{
    OpenEditor open (processor);
    auto& main = open.main();

    main.exportKitTo (parent);
    ASSERT_NE (main.getExportProgress(), nullptr);
    EXPECT_TRUE (main.getExportProgress()->isVisible());
    EXPECT_EQ (main.getExportProgress()->getBounds(), main.getLocalBounds());
    waitUntilFinished (main);
    EXPECT_EQ (exportMessage (main), "Exported to " + parent.getChildFile ("Leftfield_Kit").getFullPathName());
    EXPECT_TRUE (parent.getChildFile ("Leftfield_Kit/Leftfield_Kit.sfz").existsAsFile());

    click (*dynamic_cast<juce::Button*> (find (*main.getExportProgress(), withText ("CLOSE"))));
    EXPECT_FALSE (main.getExportProgress()->isVisible());

    // A folder that cannot be made, even by root.
    const auto blocker = parent.getChildFile ("file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    main.exportKitTo (blocker.getChildFile ("kits"));
    waitUntilFinished (main);
    EXPECT_TRUE (exportMessage (main).startsWith ("Could not")) << exportMessage (main);
    EXPECT_FALSE (blocker.getChildFile ("kits").exists());
}

TEST_F (ExportFromTheWindow, CancelAndClosingTheEditorLeaveNothing)
{
    std::atomic<bool> running { true };
    processor.prepareToPlay (48000.0, 256);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        for (int block = 0; running; ++block)
        {
            juce::MidiBuffer midi;
            // One note per eight blocks, stepping through 36 to 47: block 8 gives 37, and block 96
            // is back at 36.
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block / 8 % 12, (juce::uint8) 100), 0);
            processor.processBlock (buffer, midi);
        }
    });

    {
        OpenEditor open (processor);
        auto& main = open.main();
        main.exportKitTo (parent);
        click (*dynamic_cast<juce::Button*> (find (*main.getExportProgress(), withText ("CANCEL"))));
        // A cancelled export is waited for as well: until it has finished, a folder could still be
        // there or appear.
        waitUntilFinished (main);
        EXPECT_FALSE (main.getExportProgress()->isVisible());
        EXPECT_EQ (foldersIn (parent), 0);

        // Closed by the host half way through an export.
        main.exportKitTo (parent);
        // Gives the export a moment to get going, without waiting for its end, so that the brace
        // below takes the editor away under it.
        runMessageLoop (20);
    }
    running = false;
    audio.join();
    EXPECT_EQ (foldersIn (parent), 0);
}
