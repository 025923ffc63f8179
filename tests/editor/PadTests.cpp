// Playing parts from the window: the pads at the foot of the strips, and the
// sounds that play when the user chooses them, heard through processBlock.

#include "MainComponentTestHelpers.h"

using namespace window_testing;
using namespace testing_helpers;

namespace
{
// Renders by hand, one block per call, so a test decides what happens between a press and the
// block that plays it. Two measures are kept: the level of each part, and in lastPeak the loudest
// sample of the output itself.
struct Pads : PresetFolderTest
{
    Pads()
    {
        // A fixed seed makes the random draws, such as the sounds picked by the random buttons,
        // the same on each run.
        processor.seedRandomGenerators (5);
        processor.prepareToPlay (48000.0, blockSize);
    }

    // The setting is shared between processors, so a test that turned it off would otherwise
    // change the tests that run after it in the same process.
    ~Pads() override { processor.setPlaysSoundsWhenChosen (true); }

    // One block; the parts' levels as the processor measured them.
    std::array<float, numParts> renderBlock()
    {
        // As many channels as the processor's output buses have together, so that lastPeak covers
        // the separate outputs as well as the main one.
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        lastPeak = buffer.getMagnitude (0, blockSize);
        std::array<float, numParts> levels {};
        for (int part = 0; part < numParts; ++part)
            levels[(size_t) part] = processor.partLevels[(size_t) part].load();
        return levels;
    }

    // Whether the part sounds within a second, longer than the slowest
    // attack (500 ms): a quiet or slow start is still far below any fixed
    // level in the first block.
    bool partSounds (int part)
    {
        // 94 blocks at most: block 93 starts at sample 47616, and the next would start at 48128.
        // It returns at the first block with a level, so only a silent part costs the whole
        // second.
        for (int block = 0; block * blockSize < 48000; ++block)
            if (renderBlock()[(size_t) part] > 0.0f)
                return true;
        return false;
    }

    // Renders until every hit has died away.
    void silence()
    {
        // Both measures must be exactly zero in the same block. The limit of 2000 blocks of 512
        // samples is about 21 seconds of sound, so a hit that never ends fails the test and does
        // not hang it.
        for (int block = 0; block < 2000; ++block)
            if (renderBlock() == std::array<float, numParts> {} && lastPeak == 0.0f)
                return;
        // FAIL returns from this helper alone; the calling test is marked as failed but runs on.
        FAIL() << "still sounding";
    }

    void setValue (const juce::String& id, float normalised)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (normalised);
    }

    static constexpr int blockSize = 512;
    float lastPeak = 0.0f;
    VelmorinAudioProcessor processor;
};

}

TEST_F (Pads, APadPlaysItsPartFromTheNextBlock)
{
    OpenEditor open (processor);
    auto& main = open.main();
    // Part 2 is D, counted in semitones from C, hence the D_ ids below. If something else lay at
    // this point, the presses below would test the wrong control.
    ASSERT_EQ (clickTarget (main, padOf (2))->getTitle(), "Pad");

    struct Case { const char* what; std::function<void()> setUp; bool sounds; };
    const Case cases[] = {
        { "a pad", [] {}, true },
        { "a muted part's pad", [this] { setValue ("D_Mute", 1.0f); }, false },
        { "the pad of a part that never triggers", [this] { setValue ("D_Trigger_Probability", 0.0f); }, true },
    };

    for (const auto& c : cases)
    {
        // The last case's tail would otherwise be measured as this case's hit.
        silence();
        c.setUp();
        mouseDownAt (main, padOf (2));
        const auto levels = renderBlock();
        // The press focuses the part even where the mute keeps it silent.
        EXPECT_EQ (main.getFocusedPart(), 2) << c.what;
        EXPECT_EQ (levels[2] > 1.0e-3f, c.sounds) << c.what;
        EXPECT_EQ (lastPeak > 1.0e-3f, c.sounds) << c.what;
        for (int part = 0; part < numParts; ++part)
        {
            if (part == 2)
                continue;
            EXPECT_EQ (levels[(size_t) part], 0.0f) << c.what << ", part " << part;
        }
        // Both are put back whichever case ran, so no case depends on the one before.
        setValue ("D_Mute", 0.0f);
        setValue ("D_Trigger_Probability", 1.0f);
    }

    // A note from MIDI at trigger probability 0 stays silent: only pads skip the draw.
    silence();
    setValue ("D_Trigger_Probability", 0.0f);
    // Rendered here and not with renderBlock, which passes an empty MIDI buffer.
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    // Note 62 is the D above middle C, two semitones up, so it is meant for the same part as the
    // pad.
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (Pads, AClickElsewhereInTheStripFocusesAndPlaysNothing)
{
    OpenEditor open (processor);
    auto& main = open.main();
    // The strips start at x 4 and are 71 apart, so this is x 362, three pixels into the strip of
    // part 5.
    const juce::Point<int> betweenTheControls { 4 + 71 * 5 + 3, 380 };
    ASSERT_EQ (clickTarget (main, betweenTheControls)->getTitle(), "Focus Sound");

    click (*dynamic_cast<juce::Button*> (clickTarget (main, betweenTheControls)));
    EXPECT_EQ (main.getFocusedPart(), 5);
    renderBlock();
    EXPECT_EQ (lastPeak, 0.0f);
}

TEST_F (Pads, TheStripGlowsAfterAPress)
{
    OpenEditor open (processor);
    auto& main = open.main();
    const juce::Point<int> inside { 4 + 71 * 7 + 3, 380 };
    const auto before = drawing::snapshot (main).getPixelAt (inside.x, inside.y);

    mouseDownAt (main, padOf (7));
    renderBlock();
    // The order matters: the block measures the level, then the timer brings it to the strip, and
    // only then does a snapshot show it.
    main.timerCallback();
    const auto after = drawing::snapshot (main).getPixelAt (inside.x, inside.y);
    EXPECT_GT (after.getBrightness(), before.getBrightness() + 0.05f);
}

TEST_F (Pads, ChoosingASoundPlaysItUnlessTurnedOff)
{
    struct Way { const char* what; std::function<void (MainComponent&)> choose; };
    const auto stripButton = [] (const char* title)
    {
        // The panels have buttons with the same titles, so the search stays among the window's
        // direct children.
        return [title] (MainComponent& main)
        {
            // The strips' buttons lie left to right: part E's is the fifth.
            click (*dynamic_cast<juce::Button*> (findAll (main, withTitle (title), Depth::children)[4]));
        };
    };
    const auto panelButton = [] (const char* title)
    {
        return [title] (MainComponent& main) { click (*dynamic_cast<juce::Button*> (find (*main.getPanel (4), withTitle (title)))); };
    };
    const Way ways[] = {
        { "sound menu", [] (MainComponent& main) { main.getPanel (4)->soundMenuChosen (3); } },
        { "panel previous", panelButton ("Previous Sound Preset") },
        { "panel next", panelButton ("Next Sound Preset") },
        { "panel random", panelButton ("Randomize Sound Preset") },
        { "strip previous", stripButton ("Previous Sound Preset") },
        { "strip next", stripButton ("Next Sound Preset") },
        { "strip random", stripButton ("Randomize Sound Preset") },
    };

    // On comes first and off last, because the checks after the loop need the setting to be off.
    for (const auto playing : { true, false })
    {
        OpenEditor open (processor);
        auto& main = open.main();
        mouseDownAt (main, padOf (4)); // the panel of part E is shown
        // Toggled through the menu, and only when it differs, since the item flips the setting.
        if (processor.playsSoundsWhenChosen() != playing)
        {
            // Kept in a variable because the iterator refers to the menu and must not outlive it.
            const auto menu = main.createMainMenu();
            for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
                if (it.getItem().text == "PLAY SOUNDS WHEN CHOSEN")
                    it.getItem().action();
        }

        for (const auto& way : ways)
        {
            // For the first way this also lets the pad hit from opening the panel die away.
            silence();
            // A copy, to prove below that the sound did change; without a change, silence would
            // say nothing about the setting.
            const auto soundBefore = processor.soundNames[4];
            way.choose (main);
            EXPECT_NE (processor.soundNames[4], soundBefore) << way.what;
            EXPECT_EQ (partSounds (4), playing) << way.what << ", " << processor.soundNames[4];
        }

        // The SOUND command chooses for every part and plays none.
        silence();
        click (*dynamic_cast<juce::Button*> (find (main, withTitle ("Randomize Preset For All Sounds"))));
        renderBlock();
        EXPECT_EQ (lastPeak, 0.0f);
    }

    // The choice is the user's, for every instance and window.
    EXPECT_FALSE (processor.playsSoundsWhenChosen());
    {
        OpenEditor reopened (processor);
        // Starts as true so that a missing menu item fails the check below.
        bool ticked = true;
        const auto menu = reopened.main().createMainMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (it.getItem().text == "PLAY SOUNDS WHEN CHOSEN")
                ticked = it.getItem().isTicked;
        EXPECT_FALSE (ticked);
    }
    VelmorinAudioProcessor another;
    EXPECT_FALSE (another.playsSoundsWhenChosen());
}

TEST_F (Pads, HitsPressedWhileNothingPlaysAreNotPlayedLate)
{
    OpenEditor open (processor);
    processor.releaseResources();
    // The press falls between releaseResources and prepareToPlay, when no block can take up its
    // hit. A hit kept over that gap would sound in the first block after it.
    mouseDownAt (open.main(), padOf (0));
    processor.prepareToPlay (48000.0, blockSize);
    renderBlock();
    EXPECT_EQ (lastPeak, 0.0f);
}
