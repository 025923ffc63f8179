// The chain in the pattern view, through the real window: SONG shows it in
// the grid's place; Shift-clicks on the pattern buttons, ADD, drags, keys,
// Alt-clicks and CLEAR edit it one undo step each; CHAIN and the song's
// settings are bound to their parameters; while the chain plays, its entry
// and pass are lit and FOLLOW shows the playing pattern.

#include "PatternViewTestFixture.h"

#include <atomic>
#include <set>
#include <thread>

namespace
{
struct ChainViewTest : PatternViewTest
{
    // The pattern view on the chain, on the screen.
    struct ChainWindow : Window
    {
        explicit ChainWindow (VelmorinAudioProcessor& p) : Window (p)
        {
            click (button ("Show Chain"));
            tick();
        }
        ChainView& chain() { return view().getChainView(); }
        juce::Point<int> entryCentre (int entry) { return ChainView::entryArea (entry).getCentre() + chain().getPosition(); }
    };

    std::string chainText() const { return processor.patterns.chain.get().toText().toStdString(); }

    // Shift-click on a pattern button, as the mouse gives it.
    static void shiftClick (juce::Component& button)
    {
        const juce::Point<float> centre (button.getWidth() / 2.0f, button.getHeight() / 2.0f);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        button.mouseDown (mouseEventAt (button, centre, centre, mods));
        button.mouseUp (mouseEventAt (button, centre, centre, mods));
    }
};
}

TEST_F (ChainViewTest, SongShowsTheChainInTheGridsPlace)
{
    ChainWindow window (processor);
    EXPECT_TRUE (window.view().showsChain());
    EXPECT_FALSE (window.grid().isVisible());
    EXPECT_TRUE (window.chain().isVisible());
    EXPECT_EQ (window.chain().getBounds(), juce::Rectangle<int> (6, 38, 844, 244));
    EXPECT_EQ (window.button ("Show Chain").getBounds(), juce::Rectangle<int> (456, 12, 56, 24));
    click (window.button ("Show Chain"));
    EXPECT_TRUE (window.grid().isVisible());
    EXPECT_FALSE (window.chain().isVisible());
}

TEST_F (ChainViewTest, EveryEditIsOneUndoStep)
{
    ChainWindow window (processor);
    auto& main = window.main();
    auto& undo = processor.undoManager;

    // Shift-clicks append, a plain click chooses the pattern shown.
    shiftClick (window.button ("Pattern A"));
    shiftClick (window.button ("Pattern C"));
    shiftClick (window.button ("Pattern B"));
    window.tick();
    EXPECT_EQ (chainText(), "A C B");
    click (window.button ("Pattern D"));
    EXPECT_EQ (chainText(), "A C B");
    EXPECT_EQ (window.view().getShownPattern(), 3);
    click (window.button ("Add To Chain"));
    EXPECT_EQ (chainText(), "A C B D");
    undo.undo();
    EXPECT_EQ (chainText(), "A C B");
    undo.redo();
    EXPECT_EQ (chainText(), "A C B D");

    // A drag up on C: three passes more, one step.
    drag (main, { window.entryCentre (1), window.entryCentre (1) + juce::Point<int> (0, -12), window.entryCentre (1) + juce::Point<int> (0, -24) });
    EXPECT_EQ (chainText(), "A C*4 B D");
    undo.undo();
    EXPECT_EQ (chainText(), "A C B D");
    undo.redo();

    // The chosen entry's keys: up and down, left and right, Delete.
    auto& chain = window.chain();
    chain.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (chainText(), "A C*3 B D");
    chain.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    chain.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (chainText(), "A C*3 B*2 D");
    undo.undo();
    EXPECT_EQ (chainText(), "A C*3 B D");
    chain.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (chainText(), "A C*3 D");
    undo.undo();
    EXPECT_EQ (chainText(), "A C*3 B D");

    // A to the third place by a drag sideways.
    drag (main, { window.entryCentre (0), window.entryCentre (1), window.entryCentre (2) });
    EXPECT_EQ (chainText(), "C*3 B A D");
    undo.undo();
    EXPECT_EQ (chainText(), "A C*3 B D");
    undo.redo();

    // Alt-click removes, CLEAR empties.
    press (main, window.entryCentre (3), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (chainText(), "C*3 B A");
    click (window.button ("Clear Chain"));
    EXPECT_EQ (chainText(), "");
    undo.undo();
    EXPECT_EQ (chainText(), "C*3 B A");
    undo.undo();
    EXPECT_EQ (chainText(), "C*3 B A D");
}

TEST_F (ChainViewTest, TheSongsSettingsAreBoundToTheirParameters)
{
    ChainWindow window (processor);
    auto& chainButton = window.button ("Chain");
    click (chainButton);
    EXPECT_TRUE (processor.sequencerSettings().chain);
    EXPECT_TRUE (chainButton.getToggleState());

    // A host's automation shows in the controls.
    setPlainValue (processor, ParameterIds::chain, 0.0f);
    setPlainValue (processor, ParameterIds::patternSwitch, 1.0f);
    setPlainValue (processor, ParameterIds::autoFill, 5.0f);
    setPlainValue (processor, ParameterIds::patternSelect, 16.0f);
    window.tick();
    runPendingMessages();
    EXPECT_FALSE (chainButton.getToggleState());
    for (const auto& [title, text] : { std::pair { "Switch", "BAR" }, std::pair { "Auto Fill", "ENTRY" }, std::pair { "Pattern Select", "CH 16" } })
    {
        auto& box = window.box (title);
        EXPECT_EQ (box.getTextFromValue (box.getValue()), text) << title;
    }
}

TEST_F (ChainViewTest, WhileTheChainPlaysItsEntryIsLitAndFollowShowsItsPattern)
{
    // A twice, then C: a bar of 1/16 is 12 blocks a step here, 192 a bar.
    PatternChain::Entries chain;
    chain.add ({ 0, 2 });
    chain.add ({ 2, 1 });
    processor.patterns.chain.set (chain);
    setPlainValue (processor, ParameterIds::chain, 1.0f);
    setPlainValue (processor, ParameterIds::sequencerOn, 1.0f);
    setPlainValue (processor, ParameterIds::pattern, 5.0f);
    ChainWindow window (processor);
    hostPlays = true;

    render (192 + 12);
    window.tick();
    EXPECT_EQ (processor.sequencer.getPlayingEntry(), 0);
    EXPECT_EQ (processor.sequencer.getPlayingPass(), 1);
    EXPECT_TRUE (window.button ("Pattern A").getToggleState()) << "the playing pattern is lit";
    EXPECT_EQ (window.view().getShownPattern(), 0) << "FOLLOW shows the playing pattern";

    // A pattern chosen by hand stays shown until the next entry begins.
    click (window.button ("Pattern D"));
    window.tick();
    EXPECT_EQ (window.view().getShownPattern(), 3);
    render (192);
    window.tick();
    EXPECT_EQ (processor.sequencer.getPlayingEntry(), 1);
    EXPECT_EQ (window.view().getShownPattern(), 2);
    EXPECT_TRUE (window.button ("Pattern C").getToggleState());

    // Without FOLLOW, the grid keeps the pattern chosen.
    click (window.button ("Follow"));
    EXPECT_FALSE (processor.followsChain());
    click (window.button ("Pattern B"));
    render (192);
    window.tick();
    EXPECT_EQ (window.view().getShownPattern(), 1);
    click (window.button ("Follow"));
}

TEST_F (ChainViewTest, DrawsItsEntriesAndThePlayingOneWithItsPassAtScalesOneAndOneAndAHalf)
{
    // Sixteen entries, two rows; the host plays until the tenth, B three
    // times, is in its second pass.
    PatternChain::Entries chain;
    for (int entry = 0; entry < 16; ++entry)
        chain.add ({ entry % 2, entry == 9 ? 3 : 1 });
    processor.patterns.chain.set (chain);
    setPlainValue (processor, ParameterIds::chain, 1.0f);
    setPlainValue (processor, ParameterIds::sequencerOn, 1.0f);
    ChainWindow window (processor);
    hostPlays = true;
    render (192 * 10 + 12);
    window.tick();
    ASSERT_EQ (processor.sequencer.getPlayingEntry(), 9);
    ASSERT_EQ (processor.sequencer.getPlayingPass(), 1);
    press (window.main(), window.entryCentre (2)); // chosen: outlined

    // Nothing overlaps: the header's controls side by side, the entries below them.
    auto& view = window.chain();
    std::vector<juce::Rectangle<int>> areas;
    for (auto* child : view.getChildren())
        areas.push_back (child->getBounds());
    for (int entry = 0; entry < 16; ++entry)
        areas.push_back (ChainView::entryArea (entry));
    for (size_t i = 0; i < areas.size(); ++i)
    {
        EXPECT_TRUE (view.getLocalBounds().contains (areas[i])) << areas[i].toString();
        for (size_t j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE (areas[i].intersects (areas[j])) << areas[i].toString() << " and " << areas[j].toString();
    }

    const auto at = [&view] (int entry, int dx, int dy) { return ChainView::entryArea (entry).getTopLeft() + view.getPosition() + juce::Point<int> (dx, dy); };
    struct Case { const char* what; juce::Point<int> point; juce::Colour expected; };
    const Case cases[] {
        { "an entry", at (0, 60, 3), juce::Colour (0xff2a2a2a) },
        { "the playing entry, lit", at (9, 60, 3), lit },
        { "the chosen entry's outline", at (2, 50, 0), juce::Colours::white },
        { "between entries", at (1, -3, 11), background },
        { "below the last row", at (8, 40, 40), background },
        { "CHAIN, lit while on", view.getPosition() + juce::Point<int> (4, 4), lit },
    };
    for (const auto scale : { 1.0f, 1.5f })
    {
        window.editor->setSize (juce::roundToInt (860 * scale), juce::roundToInt (630 * scale));
        const auto image = drawing::snapshot (*window.editor);
        for (const auto& c : cases)
        {
            const auto x = (int) ((c.point.x + 0.5f) * scale), y = (int) ((c.point.y + 0.5f) * scale);
            EXPECT_TRUE (near (image.getPixelAt (x, y), c.expected)) << c.what << " at scale " << scale << ": " << image.getPixelAt (x, y).toString();
        }

        // The pass ("2/3") right on the playing entry, and nothing there on another.
        const auto hasWhite = [&] (int entry)
        {
            const auto area = (ChainView::entryArea (entry).withTrimmedLeft (70).reduced (0, 5) + view.getPosition()).toFloat() * scale;
            for (auto y = (int) area.getY(); y < (int) area.getBottom(); ++y)
                for (auto x = (int) area.getX(); x < (int) area.getRight(); ++x)
                    if (near (image.getPixelAt (x, y), juce::Colours::white, 40))
                        return true;
            return false;
        };
        EXPECT_TRUE (hasWhite (9)) << "scale " << scale;
        EXPECT_FALSE (hasWhite (8)) << "scale " << scale;
    }
    window.editor->setSize (860, 630);
}

TEST_F (ChainViewTest, FollowsTheChainWhileAudioPlaysOnItsOwnThread)
{
    // Four one-bar entries, A to D, while a thread of its own renders as a
    // host's audio thread would and the window ticks on this one.
    PatternChain::Entries chain;
    for (int pattern = 0; pattern < 4; ++pattern)
        chain.add ({ pattern, 1 });
    processor.patterns.chain.set (chain);
    setPlainValue (processor, ParameterIds::chain, 1.0f);
    setPlainValue (processor, ParameterIds::sequencerOn, 1.0f);
    setPlainValue (processor, ParameterIds::tempo, 300.0f);
    ChainWindow window (processor);

    std::atomic<bool> running { true };
    std::thread audio ([this, &running]
    {
        processor.setFreeRunning (true);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        while (running)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            std::this_thread::yield();
        }
    });

    // Every entry in turn: lit, its pattern's button lit, and shown.
    std::set<int> followed;
    for (int tick = 0; tick < 20000 && followed.size() < 4; ++tick)
    {
        window.tick();
        const auto entry = processor.sequencer.getPlayingEntry();
        if (entry >= 0 && window.view().getShownPattern() == entry && window.button (juce::String ("Pattern ") + (char) ('A' + entry)).getToggleState())
            followed.insert (entry);
        runPendingMessages();
    }
    running = false;
    audio.join();
    processor.setFreeRunning (false);
    EXPECT_EQ (followed, (std::set<int> { 0, 1, 2, 3 }));
}
