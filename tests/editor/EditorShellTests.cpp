// The editor shell: size, scale, the preferences file, the look's typeface,
// and opening and closing while audio runs.

#include "DrawingTestHelpers.h"
#include "MessageLoop.h"
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "state/PresetFolder.h"

#include <atomic>
#include <thread>

namespace
{
// Opens the plugin's real editor on a processor and checks its bounds, content scale, look and the
// size it leaves in the preferences file. openEditor and closeEditor play the host's part, and
// storedSize reads the file from disk rather than asking the processor. A processor takes in the
// stored size when it is created, so a test that needs a certain file writes it first. The tests
// share that file, which is why the fixture removes it before and after each one.
juce::File preferencesFile()
{
    return PresetFolder::applicationDataFolder().getChildFile ("Norvak_Sonics").getChildFile ("Velmorin.prefs");
}

// What is on disk now, read as any other instance would.
juce::Point<int> storedSize()
{
    // Null for a missing file as well as for broken XML; the (0, 0) returned then matches no size
    // expected here.
    auto xml = juce::parseXML (preferencesFile());
    if (xml == nullptr)
        return {};
    juce::Point<int> size;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") == "editor_width")
            size.x = value->getIntAttribute ("val");
        if (value->getStringAttribute ("name") == "editor_height")
            size.y = value->getIntAttribute ("val");
    }
    return size;
}

float contentScale (VelmorinAudioProcessorEditor& editor)
{
    return editor.getMainComponent().getTransform().mat00;
}

// The caller owns the editor. JUCE hands back the active editor if there is one, so the previous
// one must go through closeEditor first, or two pointers would own the same object.
std::unique_ptr<VelmorinAudioProcessorEditor> openEditor (VelmorinAudioProcessor& processor)
{
    return std::unique_ptr<VelmorinAudioProcessorEditor> (
        dynamic_cast<VelmorinAudioProcessorEditor*> (processor.createEditorIfNeeded()));
}

void closeEditor (VelmorinAudioProcessor& processor, std::unique_ptr<VelmorinAudioProcessorEditor>& editor)
{
    // As the framework's wrappers do before deleting it.
    processor.editorBeingDeleted (editor.get());
    // Only after the processor has forgotten the editor, or its next createEditorIfNeeded would
    // return the deleted one. The caller's pointer is left empty, ready for the next openEditor.
    editor.reset();
}

struct EditorShell : ::testing::Test
{
    void SetUp() override { preferencesFile().deleteFile(); }
    void TearDown() override { preferencesFile().deleteFile(); }
};
}

TEST_F (EditorShell, OpensAtBaseSizeAndRemembersEveryResizeAtOnce)
{
    VelmorinAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (860, 630));
    EXPECT_EQ (editor->getMainComponent().getBounds(), juce::Rectangle<int> (860, 630));
    EXPECT_FLOAT_EQ (contentScale (*editor), 1.0f);
    EXPECT_EQ (storedSize(), juce::Point<int> (860, 630));

    // Resizing keeps the ratio; the content scales by the width; the file
    // follows without waiting for the save delay.
    editor->setBoundsConstrained ({ 0, 0, 1290, 700 });
    // 1290 x 630 / 860 = 945: the width decides, and the requested height of 700 gives way.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1290, 945));
    EXPECT_FLOAT_EQ (contentScale (*editor), 1.5f);
    EXPECT_EQ (editor->getMainComponent().getBounds(), juce::Rectangle<int> (860, 630));
    EXPECT_EQ (storedSize(), juce::Point<int> (1290, 945));

    editor->setBoundsConstrained ({ 0, 0, 100, 73 });
    // A quarter of the base width is the lower limit, so 100 becomes 215.
    EXPECT_EQ (editor->getWidth(), 215);

    editor->setBoundsConstrained ({ 0, 0, 1720, 1260 });
    closeEditor (processor, editor);
    editor = openEditor (processor);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1720, 1260));
    EXPECT_FLOAT_EQ (contentScale (*editor), 2.0f);

    // A host that forces another ratio: scaled by the width, black beside it.
    editor->setSize (860, 900);
    EXPECT_FLOAT_EQ (contentScale (*editor), 1.0f);
    // At scale 1 the content ends at y = 630, so y = 800 lies in the strip it leaves uncovered.
    EXPECT_TRUE (drawing::near (drawing::snapshot (*editor).getPixelAt (400, 800), juce::Colours::black));
    closeEditor (processor, editor);
}

TEST_F (EditorShell, EachProcessorReadsTheFileOnceWhenCreated)
{
    VelmorinAudioProcessor first, second;

    auto editor = openEditor (first);
    editor->setBoundsConstrained ({ 0, 0, 1290, 945 });
    closeEditor (first, editor);

    VelmorinAudioProcessor later;
    // Opened before laterEditor on purpose: opening stores 860 x 630 over the 1290 x 945 in the
    // file, yet later keeps the larger size it read at its creation.
    auto secondEditor = openEditor (second);
    auto laterEditor = openEditor (later);
    EXPECT_EQ (secondEditor->getBounds(), juce::Rectangle<int> (860, 630));
    EXPECT_EQ (laterEditor->getBounds(), juce::Rectangle<int> (1290, 945));
    closeEditor (second, secondEditor);
    closeEditor (later, laterEditor);
}

TEST_F (EditorShell, DamagedPreferencesOpenAUsableWindow)
{
    const auto document = [] (const std::string& width, const std::string& height)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"editor_width\" val=\""
             + width + "\"/>\n  <VALUE name=\"editor_height\" val=\"" + height + "\"/>\n</PROPERTIES>\n";
    };

    // Raw bytes, as a damaged disk or another program may leave them.
    struct Case { const char* what; std::string content; juce::Rectangle<int> expected; };
    // An unusable stored number resets both axes, as 1290 x 0 gives 860 x 630, while an absent
    // height takes only its own default and gives 1290 x 630.
    const Case cases[] = {
        { "not XML", "\x01\x02garbage{", { 860, 630 } },
        { "invalid UTF-8", "<PROPERTIES><VALUE name=\"editor_width\" val=\"1290\"/>\xff\xfe", { 860, 630 } },
        { "not numbers", document ("wide", "tall"), { 860, 630 } },
        { "negative", document ("-1290", "-945"), { 860, 630 } },
        { "zero height", document ("1290", "0"), { 860, 630 } },
        { "narrower than the minimum", document ("100", "73"), { 860, 630 } },
        { "only a width", "<PROPERTIES><VALUE name=\"editor_width\" val=\"1290\"/></PROPERTIES>", { 1290, 630 } },
        // Kept as stored, like a host's own choice: the content scales by the width.
        { "another ratio", document ("1000", "500"), { 1000, 500 } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (preferencesFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (preferencesFile().replaceWithData (c.content.data(), c.content.size()));

        // Created inside the loop, after the write, since a single processor would not read the
        // later cases' files.
        VelmorinAudioProcessor processor;
        auto editor = openEditor (processor);
        EXPECT_EQ (editor->getBounds(), c.expected) << c.what;
        // With the window at the origin, its bottom right corner is the point (width, height).
        EXPECT_EQ (storedSize(), c.expected.getBottomRight()) << c.what << ": the next save replaces it";
        closeEditor (processor, editor);
    }
}

TEST_F (EditorShell, HostScaleFactorComposesWithTheWidthScale)
{
    VelmorinAudioProcessor processor;
    auto editor = openEditor (processor);

    editor->setScaleFactor (2.0f);
    // The host's factor goes into the editor's own transform and the width scale into the
    // content's, so the factor changes neither the bounds nor the stored size.
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 2.0f);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (860, 630));
    EXPECT_FLOAT_EQ (contentScale (*editor), 1.0f);
    EXPECT_EQ (storedSize(), juce::Point<int> (860, 630));

    editor->setBoundsConstrained ({ 0, 0, 1290, 945 });
    EXPECT_FLOAT_EQ (editor->getTransform().mat00, 2.0f);
    EXPECT_FLOAT_EQ (contentScale (*editor), 1.5f);
    closeEditor (processor, editor);
}

TEST_F (EditorShell, LookUsesTheEmbeddedTypeface)
{
    VelmorinAudioProcessor processor;
    auto editor = openEditor (processor);

    auto& look = editor->getLookAndFeel();
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), &look);
    EXPECT_NE (dynamic_cast<nvks::gui::NSLookAndFeel*> (&look), nullptr);
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (12.0f))->getName(), "Orbitron");
    EXPECT_EQ (editor->getMainComponent().getLookAndFeel().getTypefaceForFont (juce::Font (10.0f))->getName(), "Orbitron");
    EXPECT_EQ (look.findColour (juce::TabbedComponent::outlineColourId), juce::Colour (0x00000000));
    closeEditor (processor, editor);

    // The framework falls back to its own look once the editor is gone.
    EXPECT_EQ (dynamic_cast<nvks::gui::NSLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
}

TEST_F (EditorShell, OpenedAndClosedWhileAudioRuns)
{
    VelmorinAudioProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        for (int i = 0; ! stop.load(); ++i)
        {
            juce::MidiBuffer midi;
            // A note in each eighth block gives the engine something to play. As i is a multiple
            // of 8 here, i % 12 runs 0, 8, 4 and the notes are 36, 44, 40, then 36 again.
            if (i % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 12, 0.9f), 0);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int round = 0; round < 100; ++round)
    {
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        // The width grows by a pixel each round, up to 959, so from the second round on a real
        // resize and its save run beside the audio too.
        editor->setBoundsConstrained ({ 0, 0, 860 + round, 630 });
        testing_helpers::runMessageLoop (1);
        closeEditor (processor, editor);
    }

    stop = true;
    // The thread uses the locals above by reference, so it must end before they do.
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}
