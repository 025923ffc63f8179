// The engine panel of a part: where every control sits, the frames and
// connectors, tuned mode, the part randomiser, the sound menu and the rule
// that every sound parameter has exactly one control; the choke group.

#include "MainComponentTestHelpers.h"

#include <map>

using namespace window_testing;
using namespace testing_helpers;
using drawing::near;

namespace
{
struct EnginePanel : PresetFolderTest
{
    VelmorinAudioProcessor processor;
};

juce::Rectangle<int> boundsOf (juce::Component* c) { return c != nullptr ? c->getBounds() : juce::Rectangle<int> { -1, -1, 0, 0 }; }

// Column c and row r of section s: the cells the controls are centred in.
juce::Rectangle<int> cell (int section, int column, int row) { return { 5 + 170 * section + 85 * column, 65 + 125 * row, 85, 125 }; }
juce::Rectangle<int> knobIn (juce::Rectangle<int> c) { return { c.getX() + 22, c.getY() + 42, 40, 40 }; }
juce::Rectangle<int> rangeUnder (juce::Rectangle<int> c) { return { c.getX() + 4, c.getY() + 84, 77, 10 }; }
juce::Rectangle<int> labelOver (juce::Rectangle<int> c) { return { c.getX() + 4, c.getY() + 16, 77, 22 }; }
juce::Rectangle<int> toggleIn (juce::Rectangle<int> c) { return { c.getX() + 30, c.getY() + 50, 24, 24 }; }

void dragFromCentre (juce::Component& c, juce::Point<float> by)
{
    const juce::Point<float> start (c.getWidth() / 2.0f, c.getHeight() / 2.0f);
    c.mouseDown (mouseEventAt (c, start, start));
    c.mouseDrag (mouseEventAt (c, start + by, start));
    c.mouseUp (mouseEventAt (c, start + by, start));
}

// One tick of the window's timer, after the controls took in what changed.
void refreshAll (MainComponent& main)
{
    runPendingMessages();
    main.timerCallback();
}
}

TEST_F (EnginePanel, EveryControlSitsWhereTheLayoutSays)
{
    OpenEditor open (processor);
    auto* panel = open.main().getPanel (5);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 860, 320));

    const auto id = [] (const char* suffix) { return withId (juce::String ("F_") + suffix); };
    const auto label = [panel] (const char* text, int index = 0)
    {
        const auto all = findAll (*panel, withText (text), Depth::children);
        return (size_t) index < all.size() ? all[(size_t) index] : nullptr;
    };

    // Knobs with their random range and label, in the cells of their sections.
    struct Knob { const char* suffix; const char* label; int labelIndex; int section, column, row; bool hasRange; };
    const Knob knobs[] = {
        { "Carrier_Freq", "CARRIER", 0, 0, 0, 0, true }, { "Modulator_Freq", "MOD", 0, 0, 1, 0, true },
        { "FM_Depth", "FM", 0, 0, 0, 1, true }, { "Oscillator_Feedback", "FEED", 0, 0, 1, 1, true },
        { "Cutoff", "CUT", 0, 1, 0, 0, true }, { "Resonance", "RES", 0, 1, 1, 0, true },
        { "Filter_Mod_Depth", "A < ENV > P", 0, 1, 0, 1, true },
        { "Amp_Env_Attack", "ATT", 0, 2, 0, 0, true }, { "Amp_Env_Release", "REL", 0, 2, 1, 0, true },
        { "Amp_Env_Attack_Curve", "ATT SNAP", 0, 2, 0, 1, true }, { "Amp_Env_Release_Curve", "REL SNAP", 0, 2, 1, 1, true },
        { "Pitch_Env_Release", "REL", 1, 3, 0, 0, true }, { "Pitch_Env_Release_Curve", "SNAP", 0, 3, 0, 1, true },
        { "Pitch_Env_Depth", "DEPTH", 0, 3, 1, 1, true },
        { "Drive", "DRIVE", 0, 4, 0, 0, false }, { "Trigger_Probability", "TRIG PROB", 0, 4, 1, 0, false },
        { "Velocity_Random_Amount", "RANDOM", 0, 4, 0, 1, false },
    };
    for (const auto& k : knobs)
    {
        const auto c = cell (k.section, k.column, k.row);
        EXPECT_EQ (boundsOf (find (*panel, id (k.suffix))), knobIn (c)) << k.suffix;
        EXPECT_EQ (boundsOf (label (k.label, k.labelIndex)), labelOver (c)) << k.label;
        const auto range = find (*panel, id ((juce::String (k.suffix) + "_Prob").toRawUTF8()));
        EXPECT_EQ (range != nullptr, k.hasRange) << k.suffix;
        if (k.hasRange)
        {
            EXPECT_EQ (boundsOf (range), rangeUnder (c)) << k.suffix;
        }
    }

    struct Row { const char* what; juce::Component* component; juce::Rectangle<int> expected; };
    const Row rows[] = {
        { "filter mode", find (*panel, id ("Filter_Mode")), toggleIn (cell (1, 1, 1)) },
        { "loop", find (*panel, id ("Pitch_Env_Loop")), toggleIn (cell (3, 1, 0)) },
        { "velocity", find (*panel, id ("Velocity_Tracking")), toggleIn (cell (4, 1, 1)) },
        { "carrier note", find (*panel, id ("Carrier_Note")), { 22, 117, 50, 20 } },
        { "modulator note", find (*panel, id ("Modulator_Note")), { 107, 117, 50, 20 } },
        { "carrier note range", find (*panel, id ("Carrier_Note_Prob")), { 9, 149, 77, 10 } },
        { "modulator note range", find (*panel, id ("Modulator_Note_Prob")), { 94, 149, 77, 10 } },
        { "carrier fine tune", find (*panel, id ("Carrier_Cents")), { 34, 167, 26, 26 } },
        { "modulator fine tune", find (*panel, id ("Modulator_Cents")), { 119, 167, 26, 26 } },
        { "tuned mode", find (*panel, id ("Tuned_Mode")), { 78, 178, 24, 24 } },
        { "feedback mode", find (*panel, id ("oscillator_feedback_mode")), { 97, 291, 70, 18 } },
        { "choke group", find (*panel, id ("Choke")), { 730, 291, 80, 18 } },
        { "MODE label", label ("MODE"), { 264, 206, 77, 22 } },
        { "VELOCITY label", label ("VELOCITY"), { 774, 206, 77, 22 } },
        { "previous sound", find (*panel, withTitle ("Previous Sound Preset")), { 7, 13, 24, 24 } },
        { "sound menu", find (*panel, withTitle ("Sound Preset Menu")), { 39, 13, 200, 24 } },
        { "next sound", find (*panel, withTitle ("Next Sound Preset")), { 247, 13, 24, 24 } },
        { "random sound", find (*panel, withTitle ("Randomize Sound Preset")), { 279, 13, 24, 24 } },
        { "randomise sound", find (*panel, withTitle ("Randomize Sound")), { 765, 13, 24, 24 } },
        { "amount display", find (*panel, withTitle ("Randomizer Amount")), { 802, 14, 50, 22 } },
        { "amount slider", find (*panel, [] (juce::Component& c) { return c.getAlpha() == 0.0f && dynamic_cast<juce::Slider*> (&c) != nullptr; },
                                 Depth::children), { 802, 14, 50, 22 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (boundsOf (row.component), row.expected) << row.what;
}

TEST_F (EnginePanel, FramesTopLineAndConnectors)
{
    OpenEditor open (processor);
    auto* panel = open.main().getPanel (2);
    refreshAll (open.main());
    const auto colour = open.main().getPartColour (2);
    const juce::Colour background (0xff191919), band (0xff141414), connector (0xff343434);

    struct Case { const char* what; juce::Point<int> point; juce::Colour expected; };
    std::vector<Case> cases {
        { "top line", { 400, 5 }, colour },
        { "above the top line", { 400, 3 }, background },
    };
    for (int section = 0; section < 5; ++section)
    {
        const auto x = 5 + 170 * section;
        cases.push_back ({ "frame edge", { x, 200 }, juce::Colours::black });
        cases.push_back ({ "inside the frame", { x + 1, 200 }, background });
        cases.push_back ({ "title band", { x + 150, 60 }, band });
        cases.push_back ({ "underline, left half", { x + 20, 74 }, colour });
        cases.push_back ({ "no underline, right half", { x + 120, 74 }, band });
    }
    // Connector lines lie on the pixel boundary under their centres: half on each row.
    const auto halfLine = background.interpolatedWith (connector, 0.5f);
    cases.push_back ({ "pitch release to loop", { 600, 126 }, halfLine });
    cases.push_back ({ "velocity amount to velocity", { 770, 251 }, halfLine });
    cases.push_back ({ "randomise to amount, start", { 796, 24 }, halfLine });
    cases.push_back ({ "randomise to amount, end", { 802, 24 }, halfLine });
    cases.push_back ({ "randomise to amount, before", { 793, 24 }, background });
    cases.push_back ({ "randomise to amount, after", { 806, 24 }, background });

    const auto image = drawing::snapshot (*panel);
    for (const auto& c : cases)
        EXPECT_TRUE (near (image.getPixelAt (c.point.x, c.point.y), c.expected, 6)) << c.what << " at " << c.point.toString();
}

TEST_F (EnginePanel, TunedModeSwapsTheFrequencyControlsWithinOneRefresh)
{
    OpenEditor open (processor);
    auto& main = open.main();
    auto* panel = main.getPanel (0);
    setPlainValue (processor, "C_Tuned_Mode", 0.0f);
    setPlainValue (processor, "C_Carrier_Note", 48.0f);
    refreshAll (main);

    const auto visible = [panel] (const char* id) { return find (*panel, withId (id))->isVisible(); };
    const auto showsFrequencies = [&]
    {
        const auto frequencies = { "C_Carrier_Freq", "C_Carrier_Freq_Prob", "C_Modulator_Freq", "C_Modulator_Freq_Prob" };
        const auto notes = { "C_Carrier_Note", "C_Modulator_Note", "C_Carrier_Note_Prob", "C_Modulator_Note_Prob", "C_Carrier_Cents", "C_Modulator_Cents" };
        const auto all = [&] (auto ids, bool shown) { for (auto* i : ids) if (visible (i) != shown) return false; return true; };
        if (all (frequencies, true) && all (notes, false)) return true;
        if (all (frequencies, false) && all (notes, true)) return false;
        ADD_FAILURE() << "a mix of both";
        return false;
    };
    EXPECT_TRUE (showsFrequencies());

    // By the toggle, then back by host automation.
    auto* toggle = dynamic_cast<juce::Button*> (find (*panel, withId ("C_Tuned_Mode")));
    click (*toggle);
    EXPECT_EQ (plainValue (processor, "C_Tuned_Mode"), 1.0f);
    refreshAll (main);
    EXPECT_FALSE (showsFrequencies());
    EXPECT_EQ (dynamic_cast<velmorin::NoteValueControl*> (find (*panel, withId ("C_Carrier_Note")))->getText(), "C3");

    setPlainValue (processor, "C_Tuned_Mode", 0.0f);
    refreshAll (main);
    EXPECT_TRUE (showsFrequencies());
    setPlainValue (processor, "C_Tuned_Mode", 1.0f);
    refreshAll (main);
    EXPECT_FALSE (showsFrequencies());
}

TEST_F (EnginePanel, RandomiserAmountIsKeptAndZeroChangesNothing)
{
    const auto amountOf = [] (MainComponent& main, int part)
    {
        return dynamic_cast<juce::Label*> (find (*main.getPanel (part), withTitle ("Randomizer Amount")))->getText();
    };
    const auto amountSlider = [] (MainComponent& main, int part)
    {
        return find (*main.getPanel (part), [] (juce::Component& c) { return c.getAlpha() == 0.0f && dynamic_cast<juce::Slider*> (&c) != nullptr; },
                     Depth::children);
    };

    {
        OpenEditor open (processor);
        refreshAll (open.main());
        EXPECT_EQ (amountOf (open.main(), 3), "100 %");

        // 250 pixels drag the whole range.
        dragFromCentre (*amountSlider (open.main(), 3), { 0.0f, 188.0f });
        refreshAll (open.main());
        EXPECT_EQ (amountOf (open.main(), 3), "25 %");
        EXPECT_EQ (amountOf (open.main(), 4), "100 %");
    }
    {
        OpenEditor reopened (processor);
        refreshAll (reopened.main());
        EXPECT_EQ (amountOf (reopened.main(), 3), "25 %");

        dragFromCentre (*amountSlider (reopened.main(), 3), { 0.0f, 300.0f });
        refreshAll (reopened.main());
        EXPECT_EQ (amountOf (reopened.main(), 3), "0 %");

        std::vector<float> before;
        for (auto* p : processor.getParameters())
            before.push_back (p->getValue());
        click (*dynamic_cast<juce::Button*> (find (*reopened.main().getPanel (3), withTitle ("Randomize Sound"))));
        for (int i = 0; i < processor.getParameters().size(); ++i)
            EXPECT_EQ (processor.getParameters()[i]->getValue(), before[(size_t) i]) << i;

        // At full amount it moves the part's sound and nothing else.
        dragFromCentre (*amountSlider (reopened.main(), 3), { 0.0f, -300.0f });
        click (*dynamic_cast<juce::Button*> (find (*reopened.main().getPanel (3), withTitle ("Randomize Sound"))));
        int changed = 0;
        for (int i = 0; i < processor.getParameters().size(); ++i)
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[i])->paramID;
            if (processor.getParameters()[i]->getValue() != before[(size_t) i])
            {
                ++changed;
                EXPECT_TRUE (id.startsWith ("D_Sharp_")) << id;
            }
        }
        EXPECT_GT (changed, 10);
    }
}

TEST_F (EnginePanel, RandomRangeSliderMovesOnlyItsRange)
{
    OpenEditor open (processor);
    auto* panel = open.main().getPanel (0);
    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    dragFromCentre (*find (*panel, withId ("C_Cutoff_Prob")), { 20.0f, 0.0f });
    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[i])->paramID;
        EXPECT_EQ (processor.getParameters()[i]->getValue() != before[(size_t) i], id == "C_Cutoff_Prob") << id;
    }
}

TEST_F (EnginePanel, FilterModeIconFollowsPresetsAndUndo)
{
    OpenEditor open (processor);
    auto& main = open.main();
    auto* panel = main.getPanel (1);
    auto* toggle = dynamic_cast<nvks::gui::MultiIconToggleControl*> (find (*panel, withId ("C_Sharp_Filter_Mode")));
    ASSERT_NE (toggle, nullptr);
    const auto mode = [&] { return (int) plainValue (processor, "C_Sharp_Filter_Mode"); };

    // A factory sound whose filter mode differs from the current one.
    const auto treeMode = [&] { return (int) processor.parameters.getParameterAsValue ("C_Sharp_Filter_Mode").getValue(); };
    setPlainValue (processor, "C_Sharp_Filter_Mode", 0.0f);
    runMessageLoopUntil (3000, [&] { return treeMode() == 0; });
    refreshAll (main);
    processor.undoManager.beginNewTransaction();
    int sound = 0;
    for (; sound < processor.factorySounds.size(); ++sound)
        if (processor.factorySounds.getPreset (sound)->getIntAttribute ("Filter_Mode") != 0)
            break;
    ASSERT_LT (sound, processor.factorySounds.size());
    panel->soundMenuChosen (sound + 1);
    EXPECT_NE (mode(), 0);
    refreshAll (main);
    EXPECT_EQ (toggle->getIndex(), mode());

    // Undo works on the tree, which follows the parameters on a timer.
    runMessageLoopUntil (3000, [&] { return treeMode() == mode(); });

    processor.undoManager.beginNewTransaction();
    processor.undoManager.undo();
    refreshAll (main);
    EXPECT_EQ (mode(), 0);
    EXPECT_EQ (toggle->getIndex(), 0);
}

TEST_F (EnginePanel, SoundMenuTicksTheCurrentSound)
{
    OpenEditor open (processor);
    auto* panel = open.main().getPanel (0);
    const auto ticked = [&]
    {
        juce::StringArray names;
        const auto menu = panel->createSoundMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().isTicked)
                names.add (it.getItem().text);
        return names;
    };

    const auto factoryName = processor.factorySounds.names[7];
    processor.soundNames.set (0, factoryName);
    EXPECT_EQ (ticked(), juce::StringArray (factoryName));

    // A user sound, and a name in both lists.
    PresetFolder::soundsFolder().createDirectory();
    for (const auto& name : { juce::String ("mine"), factoryName })
        PresetFolder::soundsFolder().getChildFile (name + ".vlms").replaceWithText ("<VELMORIN_SOUND/>");
    processor.soundNames.set (0, "mine");
    EXPECT_EQ (ticked(), juce::StringArray ("mine"));
    processor.soundNames.set (0, factoryName);
    EXPECT_EQ (ticked(), juce::StringArray (factoryName, factoryName));

    processor.soundNames.set (0, "Init");
    EXPECT_TRUE (ticked().isEmpty());
}

TEST_F (EnginePanel, EverySoundParameterHasExactlyOneControl)
{
    OpenEditor open (processor);
    for (int part = 0; part < 12; ++part)
    {
        auto* panel = open.main().getPanel (part);
        std::map<juce::String, int> controls;
        for (auto* c : findAll (*panel, [] (juce::Component& c) { return c.getComponentID().isNotEmpty(); }))
        {
            const auto id = c->getComponentID();
            EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
            EXPECT_TRUE (id.startsWith (partPrefix (part) + "_") && ! id.substring (partPrefix (part).length() + 1).startsWith ("Sharp")) << id;
            ++controls[id];
        }

        for (int p = 0; p < numPartParameters; ++p)
        {
            const auto param = (PartParam) p;
            const auto id = partParameterIdString (param, part);
            const auto onStrip = param == PartParam::level || param == PartParam::pan || param == PartParam::solo || param == PartParam::mute;
            EXPECT_EQ (controls[id], onStrip ? 0 : 1) << id;
        }
    }
}

TEST_F (EnginePanel, EveryPartsChokeGroupIsChosenUndoneAndLearnedInItsOut)
{
    OpenEditor open (processor);
    auto& main = open.main();
    for (int part = 0; part < 12; ++part)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (find (*main.getPanel (part), withId (chokeGroupParameterId (part))));
        ASSERT_NE (box, nullptr) << part;
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (730, 291, 80, 18)) << part;
        EXPECT_EQ (box->getText(), "NO CHOKE") << part;
    }

    const auto id = chokeGroupParameterId (9);
    auto& box = *dynamic_cast<velmorin::NvksComboBox*> (find (*main.getPanel (9), withId (id)));
    setPlainValue (processor, id, 4.0f);
    refreshAll (main);
    EXPECT_EQ (box.getText(), "CHOKE 4") << "automation shows";

    // Undo works on the tree, which follows the parameters on a timer.
    const auto inTree = [&] { return (float) processor.parameters.getParameterAsValue (id).getValue(); };
    runMessageLoopUntil (3000, [&] { return inTree() == 4.0f; });
    processor.undoManager.beginNewTransaction();
    box.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (plainValue (processor, id), 2.0f);
    runMessageLoopUntil (3000, [&] { return inTree() == 2.0f; });
    processor.undoManager.undo();
    EXPECT_EQ (plainValue (processor, id), 4.0f);

    // Alt-click, ASSIGN TO LAST CC: controller 22's top value is group 4.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    const auto controller = [&] (int value) { sendController (processor, buffer, 22, value); };
    controller (0);
    ASSERT_TRUE (assignLastControllerByAltClick (box, { 40.0f, 9.0f }));
    EXPECT_EQ (processor.ccMapper.getAssignedController (id), 22);
    controller (127);
    EXPECT_EQ (plainValue (processor, id), 4.0f) << "the controller sets it";
    controller (0);
    EXPECT_EQ (plainValue (processor, id), 0.0f);
}
