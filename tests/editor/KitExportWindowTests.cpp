// "EXPORT KIT AS SAMPLES..." from the window: the progress box over it, the
// outcome it reports, CANCEL, and the editor closing while an export runs;
// then "EXPORT SONG AS AUDIO...".

#include "MainComponentTestHelpers.h"

#include <atomic>
#include <thread>

using namespace window_testing;
using namespace testing_helpers;

namespace
{
// The processor is a member here, so it outlives any window that a test opens and closes on it.
struct ExportFromTheWindow : PresetFolderTest
{
    // A TemporaryFile removes a single file at its path, not a folder with contents, so the tree
    // under `parent` goes here, before the members are destroyed.
    ~ExportFromTheWindow() override { parent.deleteRecursively(); }

    // Needs an export started beforehand, since the box is dereferenced unchecked. A missing label
    // gives "(no message)", which then shows up in the failed comparison instead of crashing the
    // run.
    juce::String exportMessage (MainComponent& main)
    {
        auto* label = dynamic_cast<juce::Label*> (find (*main.getExportProgress(), withId ("exportMessage")));
        return label != nullptr ? label->getText() : "(no message)";
    }

    // Call it after an export has started. The finished flag can be set before the box has caught
    // up, hence the extra stretch of message loop before a test reads its text or buttons.
    static void waitUntilFinished (MainComponent& main)
    {
        runMessageLoopUntil (60000, [&] { return main.getExportProgress()->hasFinished(); });
        runMessageLoop (250); // the box's timer shows the outcome
    }

    // Counts direct subfolders only, and gives 0 when `folder` does not exist, so it holds whether
    // or not a cancelled export got as far as making `parent`.
    int foldersIn (const juce::File& folder) const { return folder.getNumberOfChildFiles (juce::File::findDirectories); }

    VelmorinAudioProcessor processor;
    juce::TemporaryFile temporary;
    // Initialised from `temporary`, which therefore has to be declared first. Only the path is
    // taken: nothing exists there until an export or a test creates it.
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
    // The box has the window's whole area, so it covers the controls beneath while an export runs.
    EXPECT_EQ (main.getExportProgress()->getBounds(), main.getLocalBounds());
    waitUntilFinished (main);
    EXPECT_EQ (exportMessage (main), "Exported to " + parent.getChildFile ("Leftfield_Kit").getFullPathName());
    EXPECT_TRUE (parent.getChildFile ("Leftfield_Kit/Leftfield_Kit.sfz").existsAsFile());

    // Closing hides the box; the same window then runs the second export below.
    click (*dynamic_cast<juce::Button*> (find (*main.getExportProgress(), withText ("CLOSE"))));
    EXPECT_FALSE (main.getExportProgress()->isVisible());

    // A folder that cannot be made, even by root.
    const auto blocker = parent.getChildFile ("file");
    // `parent` exists by now because the first export put the kit in it. A plain file standing
    // where a folder is needed makes the export fail whatever the permissions.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    main.exportKitTo (blocker.getChildFile ("kits"));
    waitUntilFinished (main);
    EXPECT_TRUE (exportMessage (main).startsWith ("Could not")) << exportMessage (main);
    EXPECT_FALSE (blocker.getChildFile ("kits").exists());
}

TEST_F (ExportFromTheWindow, CancelAndClosingTheEditorLeaveNothing)
{
    // Written by the test and read by the audio thread, so it has to be atomic.
    std::atomic<bool> running { true };
    // Has to come before the thread starts; its 256 samples match the blocks that the thread
    // sends.
    processor.prepareToPlay (48000.0, 256);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        for (int block = 0; running; ++block)
        {
            juce::MidiBuffer midi;
            // A note starts on every eighth block, and the twelve notes from 36 to 47 take turns:
            // block 0 plays 36, block 8 plays 37, block 88 plays 47 and block 96 plays 36 again.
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
        waitUntilFinished (main);
        EXPECT_FALSE (main.getExportProgress()->isVisible());
        EXPECT_EQ (foldersIn (parent), 0);

        // Closed by the host half way through an export.
        main.exportKitTo (parent);
        // Long enough for the export to get going. The end of this scope then closes the editor
        // with no wait for the export.
        runMessageLoop (20);
    }
    // Stopped only after the editor has gone, so audio also runs through the closing. The join
    // must follow, as destroying a running std::thread ends the program.
    running = false;
    audio.join();
    EXPECT_EQ (foldersIn (parent), 0);
}

// "EXPORT SONG AS AUDIO..." from the window, against the render tool given the
// same state, seed and block size.
namespace
{
constexpr juce::int64 songSeed = 4711;

// Window and tool write files of the same names, so each gets its own folder under `parent`.
struct SongExportFromTheWindow : ExportFromTheWindow
{
    SongExportFromTheWindow()
    {
        folder.createDirectory();
        toolFolder.createDirectory();
    }

    // Text that does not parse leaves an empty chain and its error is dropped, so a typo here
    // shows only in a later check.
    void setChain (const juce::String& text)
    {
        juce::String error;
        processor.patterns.chain.set (PatternChain::Entries::fromText (text, error).value_or (PatternChain::Entries {}));
    }

    // Waits for the box to show how the export ended: CLOSE, or gone after a cancel.
    static void waitForOutcome (MainComponent& main)
    {
        auto& box = *main.getExportProgress();
        // The box must already be showing, or the first condition is met at once.
        runMessageLoopUntil (60000, [&] { return ! box.isVisible() || find (box, withText ("CLOSE")) != nullptr; });
    }

    // The render tool on the instance's state as it is now.
    void runTool (const juce::StringArray& options)
    {
        // A failed ASSERT in here leaves only this function; the calling test carries on to its
        // file comparison.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto stateFile = toolFolder.getChildFile ("state.bin");
        ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));
        // Arguments go as separate strings, so the space in "Leftfield_Kit song.wav" needs no
        // quoting.
        juce::StringArray arguments (VELMORIN_RENDER_TOOL, "--state", stateFile.getFullPathName(), "--seed", juce::String (songSeed));
        arguments.addArray (options);
        juce::ChildProcess tool;
        ASSERT_TRUE (tool.start (arguments));
        // Reading to the end of the output waits for the tool, so the exit code is asked for
        // afterwards.
        const auto output = tool.readAllProcessOutput();
        ASSERT_EQ (tool.getExitCode(), 0u) << output;
        // Otherwise state.bin would appear among the tool's files when the two folders are
        // compared.
        stateFile.deleteFile();
    }

    static juce::StringArray namesIn (const juce::File& dir)
    {
        juce::StringArray names;
        for (const auto& file : dir.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (file.getFileName());
        // The second pass picks up names that begin with a dot, so a hidden leftover counts too.
        // Sorting then makes lists from two folders comparable.
        for (const auto& file : dir.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    juce::File folder = parent.getChildFile ("songs"), toolFolder = parent.getChildFile ("tool");
};
}

TEST_F (SongExportFromTheWindow, WritesTheRenderToolsFilesByteForByte)
{
    // Pattern C, six eighth notes long, comes round after three bars.
    PatternBank::Pattern six;
    // Three bars hold 24 eighth notes, which is four rounds of six. The bits set below run from 0
    // to 5, all within this length.
    six.length = 6;
    six.parts[0].trigger = 0b0001'0001;
    six.parts[3].trigger = six.parts[3].accent = 0b0000'0100;
    six.parts[11].trigger = 0b0010'0000;

    struct Case
    {
        const char* chain;
        bool multiOut;
        juce::StringArray toolArguments;
        juce::String shown; // the box's last line, after "Exported to <folder>"
    };
    // A chain exports the song it spells out. With an empty chain the selected pattern is exported
    // instead, which the tool has to be told as pattern C for three bars.
    const Case cases[] = {
        { "A B", false, { "--song" }, "/Leftfield_Kit song.wav" },
        { "B*2 A", true, { "--song", "--multi" }, "" },
        { "", false, { "--pattern", "C", "--bars", "3" }, "/Leftfield_Kit song.wav" },
    };

    OpenEditor open (processor);
    auto& main = open.main();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chain + juce::String (c.multiOut ? " MULTI" : " MAIN"));
        setChain (c.chain);
        processor.patterns.set (2, six);
        // Index 2 is pattern C, the slot filled on the line before.
        setPlainValue (processor, ParameterIds::pattern, 2.0f);
        setPlainValue (processor, ParameterIds::stepRate, 0.0f);
        processor.multiOutState = c.multiOut;

        main.exportSongTo (folder, songSeed);
        waitForOutcome (main);
        EXPECT_EQ (main.getExportProgress()->getMessage(), "Exported to " + folder.getFullPathName() + c.shown);

        auto arguments = c.toolArguments;
        arguments.addArray (juce::StringArray ("-o", toolFolder.getChildFile ("Leftfield_Kit song.wav").getFullPathName()));
        runTool (arguments);

        const auto names = namesIn (folder);
        EXPECT_EQ (names, namesIn (toolFolder));
        EXPECT_EQ (names.size(), c.multiOut ? 12 : 1);
        if (c.multiOut)
        {
            // Two-digit numbers keep the sorted names in part order, so the first and last entries
            // are parts 1 and 12.
            EXPECT_EQ (names[0] + " " + names[11], "Leftfield_Kit song_01_C.wav Leftfield_Kit song_12_B.wav");
        }
        for (const auto& name : names)
        {
            juce::MemoryBlock exported, rendered;
            ASSERT_TRUE (folder.getChildFile (name).loadFileAsData (exported)) << name;
            ASSERT_TRUE (toolFolder.getChildFile (name).loadFileAsData (rendered)) << name;
            // Two files with no audio in them would also be equal, so a minimum size is checked
            // first.
            EXPECT_GT (exported.getSize(), 1000u) << name;
            EXPECT_TRUE (exported == rendered) << name;
        }
        // The first and third cases write the same file name; a file left from one could pass for
        // the other's result.
        for (const auto& dir : { folder, toolFolder })
        {
            dir.deleteRecursively();
            dir.createDirectory();
        }
    }
}

TEST_F (SongExportFromTheWindow, CancelClosingTheEditorAndAFolderThatCannotBeWrittenLeaveNothing)
{
    // Two minutes of song or so, a few tenths of a second's render: CANCEL
    // comes long before its end.
    setChain ("A*16 B*16");
    {
        OpenEditor open (processor);
        auto& main = open.main();
        main.exportSongTo (folder, songSeed);
        click (*dynamic_cast<juce::Button*> (find (*main.getExportProgress(), withText ("CANCEL"))));
        waitForOutcome (main);
        EXPECT_FALSE (main.getExportProgress()->isVisible());
        // Hidden names are listed too, so a half-written temporary file would fail this.
        EXPECT_EQ (namesIn (folder), juce::StringArray());

        // A folder under a file: not even root can write there.
        const auto blocker = parent.getChildFile ("file");
        ASSERT_TRUE (blocker.replaceWithText ("x"));
        main.exportSongTo (blocker.getChildFile ("songs"), songSeed);
        waitForOutcome (main);
        EXPECT_EQ (main.getExportProgress()->getMessage(),
                   "Could not write " + blocker.getChildFile ("songs/Leftfield_Kit song.wav").getFullPathName());
        EXPECT_FALSE (blocker.getChildFile ("songs").exists());
        // Just the blocking file and the fixture's two folders: the failed export added nothing
        // beside them.
        EXPECT_EQ (namesIn (parent), (juce::StringArray { "file", "songs", "tool" }));

        // Closed by the host half way through an export.
        main.exportSongTo (folder, songSeed);
        // Only waiting messages are run, because a render this short could be over after a longer
        // pause.
        runPendingMessages();
    }
    // Checked as soon as the editor is gone, so closing it must already have stopped the export
    // and removed its output.
    EXPECT_EQ (namesIn (folder), juce::StringArray());
}
