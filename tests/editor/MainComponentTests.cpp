// The main window: geometry of the real components, the strips' drawing and
// the behaviour of focus, attachments and the periodic refresh.

#include "MainComponentTestHelpers.h"

#include <thread>

using namespace window_testing;
using drawing::near;
using testing_helpers::runMessageLoop;
using testing_helpers::runMessageLoopUntil;
using testing_helpers::runPendingMessages;

namespace
{
// Each test opens its own editor on this processor, which outlives it; what a reopened window
// remembers must therefore be kept outside the editor.
struct MainWindow : testing_helpers::PresetFolderTest
{
    VelmorinAudioProcessor processor;
};

// No expected rectangle in the tables is empty, so a missing component fails its own row, with its
// name, instead of crashing the test.
juce::Rectangle<int> boundsOf (juce::Component* c) { return c != nullptr ? c->getBounds() : juce::Rectangle<int> { -1, -1, 0, 0 }; }
}

TEST_F (MainWindow, EveryControlSitsWhereTheLayoutSays)
{
    OpenEditor open (processor);
    auto& main = open.main();
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (860, 630));
    // Looks at direct children only. Their bounds are already in window coordinates, and a control
    // inside the tabs with the same text cannot be picked by mistake.
    const auto child = [&main] (const std::function<bool (juce::Component&)>& matches) { return find (main, matches, Depth::children); };

    // The argument is a null pointer that is never followed: it only carries the type to look for,
    // so that a plain lambda can act like a template.
    const auto isA = [] (auto* prototype)
    {
        using Type = std::remove_pointer_t<decltype (prototype)>;
        return [] (juce::Component& c) { return dynamic_cast<Type*> (&c) != nullptr; };
    };

    struct Row { const char* what; juce::Component* component; juce::Rectangle<int> expected; };
    const Row rows[] = {
        { "tabs", child (isA ((juce::TabbedComponent*) nullptr)), { 0, 0, 860, 320 } },
        { "TRIG", child (withText ("TRIG")), { 12, 513, 60, 20 } },
        { "PARAM", child (withText ("PARAM")), { 97, 513, 60, 20 } },
        { "SOUND", child (withText ("SOUND")), { 182, 513, 60, 20 } },
        { "COPY", child (withText ("COPY")), { 272, 513, 60, 20 } },
        { "PASTE", child (withText ("PASTE")), { 367, 513, 60, 20 } },
        { "MUTE", child (withText ("MUTE")), { 463, 513, 60, 20 } },
        { "SOLO", child (withText ("SOLO")), { 558, 513, 60, 20 } },
        { "routing", child (withTitle ("Multi Out")), { 631, 513, 60, 20 } },
        { "RANDOM", child (withText ("RANDOM")), { 97, 542, 60, 13 } },
        { "PART", child (withText ("PART")), { 320, 542, 60, 13 } },
        { "CLEAR", child (withText ("CLEAR")), { 511, 542, 60, 13 } },
        { "ROUTING", child (withText ("ROUTING")), { 631, 542, 60, 13 } },
        { "polyphony", child (isA ((juce::ComboBox*) nullptr)), { 697, 513, 68, 20 } },
        { "POLY", child (withText ("POLY")), { 701, 542, 60, 13 } },
        { "OUT AMP", child (withText ("OUT AMP")), { 765, 512, 95, 20 } },
        { "output slider", child (withId ("Output_Amplitude")), { 772, 542, 80, 16 } },
        { "previous kit", child (withTitle ("Previous Kit")), { 273, 587, 24, 24 } },
        { "kit name", child (withTitle ("Kit Menu")), { 301, 587, 258, 24 } },
        { "next kit", child (withTitle ("Next Kit")), { 563, 587, 24, 24 } },
        { "menu", child (isMenuButton), { 599, 587, 24, 24 } },
    };
    // Components were looked up while the table was built, so this loop only compares positions
    // and reports each wrong one.
    for (const auto& row : rows)
        EXPECT_EQ (boundsOf (row.component), row.expected) << row.what;

    std::vector<juce::Rectangle<int>> logos;
    for (auto* logo : findAll (main, isA ((velmorin::LogoComponent*) nullptr), Depth::children))
        logos.push_back (logo->getBounds());
    // findAll sorts by x, so the logo at -20 comes first whatever the order in which the two were
    // added.
    EXPECT_EQ (logos, (std::vector<juce::Rectangle<int>> { { -20, 588, 824, 24 }, { 56, 587, 820, 20 } }));

    // Each strip's controls, relative to its cell at (4 + 71 i, 320).
    const auto nth = [&main] (const std::function<bool (juce::Component&)>& matches, int part)
    {
        // The strips repeat the same captions, and sorting by x turns a position in the list into
        // a part number. With any count but twelve the numbers would be shifted, so null is
        // returned and the row fails.
        const auto all = findAll (main, matches, Depth::children);
        return all.size() == 12 ? all[(size_t) part] : nullptr;
    };
    for (int part = 0; part < 12; ++part)
    {
        const auto prefix = partPrefix (part) + "_";
        // Offsets are from the strip's top left corner. For part 2 that corner is (146, 320), so
        // its pan knob belongs at (166, 392). AMP starts at -6, which puts its top at 314, above
        // the strip. The name label is found by its note name, which it shows only until the first
        // timer tick, so no tick may run before this.
        const Row strip[] = {
            { "AMP", nth (withText ("AMP"), part), { 0, -6, 71, 21 } },
            { "level", child (withId (prefix + "Level")), { 20, 21, 30, 30 } },
            { "PAN", nth (withText ("PAN"), part), { 0, 45, 71, 21 } },
            { "pan", child (withId (prefix + "Pan")), { 20, 72, 30, 30 } },
            { "mute", child (withId (prefix + "Mute")), { 8, 106, 18, 18 } },
            { "solo", child (withId (prefix + "Solo")), { 44, 106, 18, 18 } },
            { "previous sound", nth (withTitle ("Previous Sound Preset"), part), { 4, 134, 14, 14 } },
            { "random sound", nth (withTitle ("Randomize Sound Preset"), part), { 28, 134, 14, 14 } },
            { "next sound", nth (withTitle ("Next Sound Preset"), part), { 52, 134, 14, 14 } },
            { "focus", nth (withTitle ("Focus Sound"), part), { 0, 0, 71, 180 } },
            { "name", child (withText (partNoteName (part))), { 0, 152, 69, 16 } },
        };
        for (const auto& row : strip)
            EXPECT_EQ (boundsOf (row.component), row.expected.translated (4 + 71 * part, 320)) << row.what << " of part " << part;
    }
}

TEST_F (MainWindow, StripsGlowFocusRingAndRules)
{
    OpenEditor open (processor);
    auto& main = open.main();
    const juce::Colour window (0xff191919);
    // Brightness 25 of 255 in each channel becomes about 37.
    const auto lighter = window.withMultipliedBrightness (1.5f);
    const auto colourOf = [&main] (int part) { return main.getPartColour (part); };
    // The colour expected where a part's own colour lies over `under` at the given alpha. It uses
    // the colour that the window reports for the part, so the test does not depend on the palette.
    const auto glow = [&] (int part, juce::Colour under, int alpha) { return under.overlaidWith (colourOf (part).withAlpha ((juce::uint8) alpha)); };

    // Part C is focused; D, E and F show display levels 0.25, 4 (clamped) and 0.
    processor.partLevels[3] = 0.25f;
    // Set straight on the processor, and no timer tick is run before the snapshot, so painting has
    // to pick the levels up itself.
    processor.partLevels[4] = 4.0f;
    processor.partLevels[5] = 0.0f;
    const auto cellX = [] (int part) { return 4 + 71 * part; };

    struct Case { const char* what; juce::Point<int> point; juce::Colour expected; };
    // The strip points are at y 380, at most 3 pixels in from the left: offset 0 is the black
    // edge, 1 the ring and 3 the fill, clear of the knobs, which start at 20. The glow tops out at
    // alpha 153, so level 4 looks no stronger than that, while 0.25 gives 77, about half of it.
    // The colour bar is sampled at y 492, below the name label, which ends at 488.
    const Case cases[] = {
        { "cell edge", { cellX (1), 380 }, juce::Colours::black },
        { "fill of an unfocused strip", { cellX (1) + 3, 380 }, window },
        { "focus ring", { cellX (0) + 1, 380 }, window.overlaidWith (colourOf (0).withAlpha ((juce::uint8) 153)) },
        { "lighter inside of the focused strip", { cellX (0) + 3, 380 }, lighter },
        { "glow at 0.25", { cellX (3) + 3, 380 }, glow (3, window, 77) },
        { "glow at 4", { cellX (4) + 3, 380 }, glow (4, window, 153) },
        { "no glow at 0", { cellX (5) + 3, 380 }, window },
        { "colour bar", { cellX (6) + 10, 492 }, colourOf (6) },
        { "rule under RANDOM", { 30, 547 }, juce::Colours::white },
        { "rule under PART", { 280, 547 }, juce::Colours::white },
        { "rule under CLEAR", { 600, 547 }, juce::Colours::white },
        { "above the rule", { 30, 546 }, window },
        { "between the rules", { 250, 547 }, window },
        { "no rule under ROUTING", { 625, 547 }, window },
        { "black rule", { 20, 570 }, juce::Colours::black },
        { "black rule, second row", { 20, 571 }, juce::Colours::black },
        { "bottom bar", { 20, 575 }, window },
    };

    // Children are painted too, so a control that strayed over one of these points would change
    // its colour.
    const auto image = drawing::snapshot (main);
    for (const auto& c : cases)
        EXPECT_TRUE (near (image.getPixelAt (c.point.x, c.point.y), c.expected)) << c.what;
}

TEST_F (MainWindow, FocusFollowsClicksBetweenTheControlsAndSurvivesReopening)
{
    {
        OpenEditor open (processor);
        auto& main = open.main();
        EXPECT_EQ (main.getFocusedPart(), 0);

        const auto cell = [] (int part) { return juce::Point<int> (4 + 71 * part, 320); };
        struct Case { const char* what; juce::Point<int> offset; bool focuses; };
        // The focus button spans the whole strip but lies behind the other controls, so it gets
        // just the clicks that they leave. The last three offsets are the centres of their
        // controls: the level knob at (20, 21), 30 wide, has its centre at (35, 36). The second
        // lies in the gap between the toggles, which end at 124, and the sound buttons, which
        // start at 134.
        const Case cases[] = {
            { "between the knobs", { 5, 60 }, true },
            { "beside the name", { 35, 130 }, true },
            { "level knob", { 35, 36 }, false },
            { "mute toggle", { 17, 115 }, false },
            { "next sound button", { 59, 141 }, false },
        };
        for (const auto& c : cases)
        {
            // Part 9 does not have the focus yet, so the click below has something to change.
            auto* target = clickTarget (main, cell (9) + c.offset);
            ASSERT_NE (target, nullptr) << c.what;
            EXPECT_EQ (target->getTitle() == "Focus Sound", c.focuses) << c.what;
        }

        auto* focusA = dynamic_cast<juce::Button*> (clickTarget (main, cell (9) + juce::Point<int> (5, 60)));
        ASSERT_NE (focusA, nullptr);
        click (*focusA);
        EXPECT_EQ (main.getFocusedPart(), 9);
        // The tab moves with the focus, so the page above belongs to the strip just clicked.
        EXPECT_EQ (main.getTabs().getCurrentTabIndex(), 9);
    }

    // The first editor has been destroyed by now. Only the processor is left to hand the focus on,
    // and a fresh start would give part 0.
    OpenEditor reopened (processor);
    EXPECT_EQ (reopened.main().getFocusedPart(), 9);
    EXPECT_EQ (reopened.main().getTabs().getCurrentTabIndex(), 9);
    const juce::Colour window (0xff191919);
    // Pixel 3 of strip 9 has the lighter fill, so the focus is also drawn, not just reported.
    EXPECT_TRUE (near (drawing::snapshot (reopened.main()).getPixelAt (4 + 71 * 9 + 3, 380), window.withMultipliedBrightness (1.5f)));
}

TEST_F (MainWindow, ControlsFollowTheirParametersBothWays)
{
    OpenEditor open (processor);
    auto& main = open.main();
    runMessageLoop (50);

    // Dragging the C# level knob moves "C_Sharp_Level" and nothing else, in
    // one gesture that the host sees.
    struct Gestures : juce::AudioProcessorListener
    {
        juce::StringArray seen;
        static juce::String idOf (juce::AudioProcessor* p, int index)
        {
            // A listener gets only the parameter's index; the id makes the recorded gestures
            // readable and independent of parameter order.
            return dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index])->paramID;
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override { seen.add ("begin " + idOf (p, index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override { seen.add ("end " + idOf (p, index)); }
    } gestures;
    // The listener is a local object, so it has to be removed again before the test ends.
    processor.addListener (&gestures);

    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());
    auto* level = find (main, withId ("C_Sharp_Level"));
    ASSERT_NE (level, nullptr);
    // Negative is upwards. The level needs room to rise from its starting value, or the check
    // below would see no change.
    dragVertically (*level, -40.0f);
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->paramID;
        // Works in both directions: the level has to differ from its earlier value, and each other
        // parameter has to be exactly as it was.
        EXPECT_EQ (parameters[i]->getValue() != before[(size_t) i], id == "C_Sharp_Level") << id;
    }
    processor.removeListener (&gestures);
    // One begin followed by one end, with nothing from any other parameter. A drag split into
    // several gestures would add entries here.
    EXPECT_EQ (gestures.seen, juce::StringArray ("begin C_Sharp_Level", "end C_Sharp_Level"));

    // Host automation, which arrives on the audio thread, shows on the controls.
    std::thread audioThread ([&]
    {
        testing_helpers::setPlainValue (processor, "C_Sharp_Solo", 1.0f);
        testing_helpers::setPlainValue (processor, "polyphony", 1.0f);
    });
    // Both values are set before the checks start, but off the message thread, so the controls may
    // catch up only once the message loop runs.
    audioThread.join();
    auto* solo = dynamic_cast<juce::Button*> (find (main, withId ("C_Sharp_Solo")));
    auto* polyphony = dynamic_cast<juce::ComboBox*> (find (main, withId ("polyphony")));
    ASSERT_NE (solo, nullptr);
    ASSERT_NE (polyphony, nullptr);
    // Stops as soon as both controls have followed. If the time runs out, the two checks below
    // tell which one lagged.
    runMessageLoopUntil (500, [&] { return solo->getToggleState() && polyphony->getText() == "MED"; });
    EXPECT_TRUE (solo->getToggleState());
    EXPECT_EQ (polyphony->getText(), "MED");
}

TEST_F (MainWindow, RefreshShowsNamesAndRoutingWithinOneTimerPeriod)
{
    processor.soundNames.set (1, "KICK_Bouncy");
    OpenEditor open (processor);
    auto& main = open.main();

    // Looked up by the note name, so this has to happen before a tick replaces the text. The
    // pointer stays good for the later checks, when that name is gone.
    auto* nameC = find (main, withText ("C#"));
    ASSERT_NE (nameC, nullptr) << "the note name until the first tick";
    auto* routing = dynamic_cast<juce::TextButton*> (find (main, withTitle ("Multi Out")));
    ASSERT_NE (routing, nullptr);
    EXPECT_EQ (routing->getButtonText(), "MAIN");

    // Every change shows at the next tick, and ticks come every 60 ms.
    EXPECT_EQ (main.getTimerInterval(), 60);
    // The tick is called by hand, so the result does not hang on real time passing.
    main.timerCallback();
    EXPECT_EQ (dynamic_cast<juce::Label*> (nameC)->getText(), "KICK_Bouncy");
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (find (main, withTitle ("Kit Menu")))->getButtonText(), processor.kitName);

    // These are set behind the window's back, with no message to it; the next tick has to notice
    // them by looking.
    processor.multiOutState = true;
    processor.soundNames.set (1, "HAT_Metal");
    main.timerCallback();
    EXPECT_EQ (routing->getButtonText(), "MULTI");
    EXPECT_EQ (dynamic_cast<juce::Label*> (nameC)->getText(), "HAT_Metal");
}

TEST_F (MainWindow, QuietTickChangesNoControl)
{
    // A label or button whose text is set again repaints; on a quiet tick only
    // the strip area may, or every open window costs CPU.
    OpenEditor open (processor);
    auto& main = open.main();
    runPendingMessages();
    // The first tick fills in the sound and kit names, which is a real change. Only the ticks
    // after it can be quiet.
    main.timerCallback();

    // Handles labels and buttons only, which is why the search below admits nothing else; another
    // component would give a null pointer here.
    const auto textOf = [] (juce::Component* c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (c))
            return label->getText();
        return dynamic_cast<juce::Button*> (c)->getButtonText();
    };
    const auto controls = findAll (main, [] (juce::Component& c)
                                   { return dynamic_cast<juce::Label*> (&c) != nullptr || dynamic_cast<juce::TextButton*> (&c) != nullptr; });
    std::vector<juce::String> before;
    for (auto* c : controls)
        before.push_back (textOf (c));

    // Nothing has changed since the last tick, so each text has to read as before.
    main.timerCallback();
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ (textOf (controls[i]), before[i]);
}

namespace
{
// The areas one timer tick asks to repaint ("x y width height", separated by
// "; "); then the window is painted, as the screen would be.
std::string repaintedByTick (MainComponent& main)
{
    // The component takes ownership of the recorder, so it is not deleted here.
    auto* recorder = new RepaintRecorder();
    main.setCachedComponentImage (recorder);
    // Attaching a cached image makes the component ask for a repaint of its own, which must not be
    // counted as the tick's.
    recorder->repainted.clear();
    main.timerCallback();
    // Copied out first, because the next line deletes the recorder together with its list.
    const auto repainted = recorder->repainted.joinIntoString ("; ").toStdString();
    main.setCachedComponentImage (nullptr);
    drawing::snapshot (main);
    return repainted;
}
}

TEST_F (MainWindow, QuietTickRepaintsNothingAndALevelOnlyItsStrip)
{
    OpenEditor open (processor);
    auto& main = open.main();
    runPendingMessages();
    main.timerCallback();
    // Names and first painting are out of the way after this, so the first row starts from a
    // settled window.
    drawing::snapshot (main);

    // The strip of E, part 4, is the cell at (4 + 71 * 4, 320).
    const std::string stripOfE = "288 320 71 180";
    struct Tick { const char* what; float levelOfE; std::string repainted; };
    // The rows share one window and each starts from the level before it, so their order matters.
    // A level repaints the strip when its glow changes: 0.5 does so once, 0.5 again does not, and
    // 0.5005 is too close to show. Falling to 0 needs one last repaint to clear the glow, and then
    // it is quiet again.
    const Tick ticks[] = {
        { "quiet", 0.0f, "" },
        { "rising", 0.5f, stripOfE },
        { "steady", 0.5f, "" },
        { "within one step of the glow", 0.5005f, "" },
        { "decaying", 0.2f, stripOfE },
        { "silent", 0.0f, stripOfE },
        { "silent again", 0.0f, "" },
    };
    for (const auto& tick : ticks)
    {
        processor.partLevels[4] = tick.levelOfE;
        // Compared as exact text, so a larger area, or a second one joined on with "; ", fails as
        // surely as a missing one.
        EXPECT_EQ (repaintedByTick (main), tick.repainted) << tick.what;
    }
}
