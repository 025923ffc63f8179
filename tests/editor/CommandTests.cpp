// The command row, the kit and main menus, kit file drops and MIDI learn,
// each reached through the window's own controls and menus.

#include "MainComponentTestHelpers.h"
#include "state/KitFile.h"

#include <atomic>
#include <map>
#include <thread>

using namespace window_testing;
using namespace testing_helpers;

namespace
{
// Each test opens its own editor on the processor held here and checks results by reading that
// processor. The base class is constructed before this member, so whatever it prepares is in place
// when the processor starts.
struct Commands : PresetFolderTest
{
    // A fixed seed makes the random commands draw the same values in every run. Checks such as
    // "C_Cutoff differs from D_Cutoff" would otherwise depend on luck.
    Commands() { processor.seedRandomGenerators (7); }

    float value (const juce::String& id) { return plainValue (processor, id); }

    // The values are normalised, keyed by parameter ID, so two snapshots compare with one == and
    // any parameter that moved makes them differ.
    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            values[dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID] = p->getValue();
        return values;
    }

    // Runs the action of the menu item with this text, looking into submenus.
    static bool choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();
            // An item that opens a submenu is passed over, so a heading with the same text as a
            // command doesn't end the search. The result says whether the item was found, even
            // when it has no action to run.
            if (item.text == text && item.subMenu == nullptr)
            {
                if (item.action != nullptr)
                    item.action();
                return true;
            }
        }
        return false;
    }

    // The pointer refers to an item inside `menu`, so it may be used only while that menu lives.
    // Unlike choose(), this also finds headings of submenus.
    static const juce::PopupMenu::Item* item (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // The name serves both as the file's name and as the name passed for its contents.
    void writeUserKit (const juce::String& name)
    {
        writeKitFile (PresetFolder::root().getChildFile (name + ".vlp"), name, 500.0f);
    }

    VelmorinAudioProcessor processor;
};

juce::Button& button (juce::Component& main, const std::function<bool (juce::Component&)>& matches)
{
    auto* found = dynamic_cast<juce::Button*> (find (main, matches));
    EXPECT_NE (found, nullptr);
    return *found;
}
}

// The cases share one processor and one window and run in order, so each starts from the state the
// last one left. "Previous kit" needs this: it steps back from the Melodic_Kit that "next kit"
// reached.
TEST_F (Commands, EveryCommandButtonReachesItsOperation)
{
    OpenEditor open (processor);
    auto& main = open.main();

    // `before` puts the processor in a state where the effect will show, `control` picks the
    // button to click, and `happened` reads the effect back. `what` names the case in a failure.
    struct Case
    {
        const char* what;
        std::function<bool (juce::Component&)> control;
        std::function<void()> before;
        std::function<bool()> happened;
    };
    const auto prefixOf = [] (int part) { return partPrefix (part) + "_"; };
    const Case cases[] = {
        { "routing flips multi-out", withTitle ("Multi Out"), [] {}, [&] { return processor.multiOutState.load(); } },
        { "TRIG randomises trigger probabilities",
          withText ("TRIG"),
          [&] { for (int p = 0; p < 12; ++p) setPlainValue (processor, prefixOf (p) + "Trigger_Probability", 100.0f); },
          [&] { for (int p = 0; p < 12; ++p) if (value (prefixOf (p) + "Trigger_Probability") != 100.0f) return true; return false; } },
        { "PARAM randomises every part's sound",
          withText ("PARAM"),
          [&] { resetToDefaults (processor); },
          [&] { return value ("C_Cutoff") != value ("D_Cutoff") && value ("A_Cutoff") != value ("B_Cutoff"); } },
        { "MUTE clears every mute, no solo",
          withText ("MUTE"),
          [&] { for (auto* id : { "C_Mute", "E_Mute", "B_Mute", "D_Solo" }) setPlainValue (processor, id, 1.0f); },
          [&] { return value ("C_Mute") + value ("E_Mute") + value ("B_Mute") == 0.0f && value ("D_Solo") == 1.0f; } },
        { "SOLO clears every solo, no mute",
          withText ("SOLO"),
          [&] { for (auto* id : { "C_Solo", "G_Solo", "D_Mute" }) setPlainValue (processor, id, 1.0f); },
          [&] { return value ("C_Solo") + value ("G_Solo") == 0.0f && value ("D_Mute") == 1.0f; } },
        { "next kit", withTitle ("Next Kit"), [&] { processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (5)); },
          [&] { return processor.kitName == "Melodic_Kit"; } },
        { "previous kit", withTitle ("Previous Kit"), [] {}, [&] { return processor.kitName == "Leftfield_Kit"; } },
    };

    for (const auto& c : cases)
    {
        c.before();
        click (button (main, c.control));
        EXPECT_TRUE (c.happened()) << c.what;
    }

    // SOUND gives every part a random sound preset; a strip's buttons step its own part.
    for (int part = 0; part < 12; ++part)
        processor.soundNames.set (part, "Init");
    // All twelve names were set to "Init" first, so a single part that the button missed would
    // still be found by the next check.
    click (button (main, withText ("SOUND")));
    EXPECT_FALSE (processor.soundNames.contains ("Init"));
    // Index 4 is part E, both in the names and among the strips' buttons. Next must change the
    // name and Previous must bring back exactly this one, which shows that they step through one
    // list in opposite directions.
    const auto soundOfE = processor.soundNames[4];
    click (*dynamic_cast<juce::Button*> (findAll (main, withTitle ("Next Sound Preset"), Depth::children)[4]));
    EXPECT_NE (processor.soundNames[4], soundOfE);
    click (*dynamic_cast<juce::Button*> (findAll (main, withTitle ("Previous Sound Preset"), Depth::children)[4]));
    EXPECT_EQ (processor.soundNames[4], soundOfE);
    // The name left by the clicks above is replaced first, so it can't satisfy the check below if
    // the button does nothing.
    processor.soundNames.set (4, "Init");
    click (*dynamic_cast<juce::Button*> (findAll (main, withTitle ("Randomize Sound Preset"), Depth::children)[4]));
    EXPECT_TRUE (processor.factorySounds.names.contains (processor.soundNames[4]));

    // COPY on part D, PASTE into part A: A gets D's sound.
    setPlainValue (processor, "D_Cutoff", 1234.0f);
    // The two parts start far apart, so a cutoff near 1234 on A can only have come from D.
    setPlainValue (processor, "A_Cutoff", 200.0f);
    const auto focusButtons = findAll (main, withTitle ("Focus Sound"));
    // COPY and PASTE act on the focused part, so each needs its own focus click first: index 2 is
    // part D, index 9 part A.
    click (*dynamic_cast<juce::Button*> (focusButtons[2]));
    click (button (main, withText ("COPY")));
    click (*dynamic_cast<juce::Button*> (focusButtons[9]));
    click (button (main, withText ("PASTE")));
    EXPECT_NEAR (value ("A_Cutoff"), 1234.0f, 0.5f);

    // The kit name and the menu button open their menus.
    for (const auto& control : { std::function<bool (juce::Component&)> (withTitle ("Kit Menu")),
                                 std::function<bool (juce::Component&)> (isMenuButton) })
    {
        button (main, control).triggerClick();
        // triggerClick() only posts the click. The menu appears once the message loop runs, and
        // 2000 is the longest wait, not a fixed one.
        runMessageLoopUntil (2000, [] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        // The dismissed menu gets time to go away, so that the next round doesn't take it for the
        // menu it is waiting for.
        runMessageLoop (20);
    }
}

TEST_F (Commands, EveryMainMenuItemReachesItsOperation)
{
    OpenEditor open (processor);
    auto& main = open.main();
    // The commands for the selected part act on the focused one, so D must be focused before the
    // cases run.
    click (*dynamic_cast<juce::Button*> (findAll (main, withTitle ("Focus Sound"))[2])); // part D

    struct Case { const char* item; std::function<void()> before; std::function<bool()> happened; };
    // The order matters. Clearing one part's ranges must leave E at 0.5, and that same 0.5 is what
    // the next case, with nothing to prepare, clears. INITIALIZE PARAMETERS likewise finds
    // B_Cutoff at the 777 that cloning gave it. Cloning copies the sound but not the solo: B stays
    // soloed though D is not.
    const Case cases[] = {
        { "CLEAR TRIGGER PROBABILITIES", [&] { setPlainValue (processor, "G_Trigger_Probability", 20.0f); },
          [&] { return value ("G_Trigger_Probability") == 100.0f; } },
        { "CLEAR RANDOM RANGES FOR SELECTED PART",
          [&] { setPlainValue (processor, "D_Cutoff_Prob", 0.5f); setPlainValue (processor, "E_Cutoff_Prob", 0.5f); },
          [&] { return value ("D_Cutoff_Prob") == 0.0f && std::abs (value ("E_Cutoff_Prob") - 0.5f) < 1.0e-5f; } },
        { "CLEAR RANDOM RANGES FOR ALL PARTS", [] {}, [&] { return value ("E_Cutoff_Prob") == 0.0f; } },
        { "CLONE SELECTED SOUND TO ALL",
          [&] { setPlainValue (processor, "D_Cutoff", 777.0f); setPlainValue (processor, "B_Solo", 1.0f); },
          [&] { return std::abs (value ("B_Cutoff") - 777.0f) < 0.5f && value ("B_Solo") == 1.0f && value ("D_Solo") == 0.0f; } },
        { "INITIALIZE PARAMETERS", [] {},
          [&] { return processor.parameters.getParameter ("B_Cutoff")->getValue()
                       == processor.parameters.getParameter ("B_Cutoff")->getDefaultValue(); } },
        { "SAVE CURRENT STATE AS DEFAULT", [] {}, [] { return PresetFolder::userDefaultFile().existsAsFile(); } },
        { "CLEAR", [&] { processor.ccMapper.lastCC = 20; processor.ccMapper.assignLastCC ("C_Level"); },
          [&] { return processor.ccMapper.getAssignedController ("C_Level") == -1; } },
    };

    for (const auto& c : cases)
    {
        c.before();
        // The menu is built anew for each case. This check shows that the item exists, the next
        // one that its action had the effect.
        EXPECT_TRUE (choose (main.createMainMenu(), c.item)) << c.item;
        EXPECT_TRUE (c.happened()) << c.item;
    }

    // A new seed: the same randomisation no longer repeats.
    const auto randomised = [&] (bool reseed)
    {
        // Every call starts again from seed 3, so the result doesn't depend on earlier draws or on
        // which argument of the comparison is evaluated first. Choosing a new seed afterwards must
        // break the repetition.
        processor.randomizer.setSeed (3);
        if (reseed)
            choose (main.createMainMenu(), "NEW RANDOM SEED");
        click (button (main, withText ("PARAM")));
        return allValues();
    };
    EXPECT_EQ (randomised (false), randomised (false));
    EXPECT_NE (randomised (false), randomised (true));

    // Undo and redo reach the tree's undo manager; with no history they change nothing.
    processor.undoManager.clearUndoHistory();
    // Taken after the history is cleared, since the commands above may have left steps that UNDO
    // would take back.
    const auto untouched = allValues();
    for (const auto* text : { "UNDO", "REDO" })
    {
        EXPECT_TRUE (choose (main.createMainMenu(), text));
        EXPECT_EQ (allValues(), untouched) << text;
    }
    // Opens a step of its own for the cutoff change. The second call, after the tree has caught
    // up, closes it, so UNDO takes back this change and nothing later joins it.
    processor.undoManager.beginNewTransaction();
    setPlainValue (processor, "F_Cutoff", 345.0f);
    // The tree, which holds the undo history, follows the parameter on a timer.
    runMessageLoopUntil (3000, [&] { return std::abs ((float) processor.parameters.getParameterAsValue ("F_Cutoff").getValue() - 345.0f) < 0.5f; });
    processor.undoManager.beginNewTransaction();
    choose (main.createMainMenu(), "UNDO");
    EXPECT_NE (value ("F_Cutoff"), 345.0f);
    choose (main.createMainMenu(), "REDO");
    EXPECT_NEAR (value ("F_Cutoff"), 345.0f, 0.5f);

    // The other items are there, with their places and the last line disabled.
    const auto menu = main.createMainMenu();
    // The iterator stays out of submenus here, so the comparison covers the order of the top level
    // as well as its texts.
    juce::StringArray topLevel;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        topLevel.add (it.getItem().text);
    EXPECT_EQ (topLevel, (juce::StringArray { "UNDO", "REDO", "CLEAR", "CLONE SELECTED SOUND TO ALL", "INITIALIZE PARAMETERS",
                                              "SAVE CURRENT STATE AS DEFAULT", "NEW RANDOM SEED", "MIDI MAP",
                                              "OPEN PRESETS DIRECTORY", "", "PLAY SOUNDS WHEN CHOSEN", "KITS LOAD PATTERNS",
                                              "EXPORT KIT AS SAMPLES...", "EXPORT SONG AS AUDIO...",
                                              "VELMORIN V 1.5.0" }));
    const auto* version = item (menu, "VELMORIN V 1.5.0");
    EXPECT_FALSE (version->isEnabled);
    EXPECT_EQ (version->itemID, -10);
    // SAVE and LOAD are missing from the top-level list above, so these two searches find them in
    // a submenu.
    EXPECT_NE (item (menu, "SAVE"), nullptr);
    EXPECT_NE (item (menu, "LOAD"), nullptr);

    // KITS LOAD PATTERNS is ticked by default and toggles the processor's choice.
    EXPECT_TRUE (item (menu, "KITS LOAD PATTERNS")->isTicked);
    choose (main.createMainMenu(), "KITS LOAD PATTERNS");
    EXPECT_FALSE (processor.kitsLoadPatterns());
    // A tick is fixed when a menu is built. `menu` dates from before the choice, so the new state
    // has to be read from a fresh one.
    EXPECT_FALSE (item (main.createMainMenu(), "KITS LOAD PATTERNS")->isTicked);
    choose (main.createMainMenu(), "KITS LOAD PATTERNS");
    EXPECT_TRUE (processor.kitsLoadPatterns());
}

TEST_F (Commands, KitMenuTicksTheCurrentKitAndReadsTheUserListWhenChosen)
{
    for (const auto* name : { "a", "b", "c" })
        writeUserKit (name);

    OpenEditor open (processor);
    auto& main = open.main();
    // Builds the menu at each call, so the answer reflects the kit loaded now. A missing name
    // counts as not ticked.
    const auto ticked = [&] (const juce::String& name)
    {
        const auto menu = main.createKitMenu();
        const auto* found = item (menu, name);
        return found != nullptr && found->isTicked;
    };

    EXPECT_EQ (processor.kitName, "Leftfield_Kit");
    EXPECT_TRUE (ticked ("Leftfield_Kit"));
    EXPECT_FALSE (ticked ("Digits_Kit"));
    EXPECT_FALSE (ticked ("b"));

    // The third user entry, chosen after another kit appeared on disk, loads
    // what is third now.
    const auto menu = main.createKitMenu();
    // The user kits' IDs continue after the factory kits': with N factory kits, a, b and c have N
    // + 1, N + 2 and N + 3.
    const auto thirdUserId = processor.factoryKits.size() + 3;
    EXPECT_EQ (item (menu, "c")->itemID, thirdUserId);
    // The list on disk is now a, aa, b, c, so the ID that stood for c in the open menu stands for
    // b when it is chosen.
    writeUserKit ("aa");
    main.kitMenuChosen (thirdUserId);
    EXPECT_EQ (processor.kitName, "b");
    EXPECT_TRUE (ticked ("b"));
    EXPECT_FALSE (ticked ("Leftfield_Kit"));

    // A name in both lists is ticked in both.
    writeUserKit ("Digits_Kit");
    // The kit is loaded from the factory list, yet ticks go by name, so the user file of the same
    // name is ticked too: one in each list makes two.
    processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (1));
    int ticks = 0;
    const auto bothLists = main.createKitMenu();
    for (juce::PopupMenu::MenuItemIterator it (bothLists, true); it.next();)
        ticks += it.getItem().isTicked ? 1 : 0;
    EXPECT_EQ (ticks, 2);

    // A JUCE menu closed without a choice gives 0, which must leave the kit alone.
    main.kitMenuChosen (0);
    EXPECT_EQ (processor.kitName, "Digits_Kit");
}

TEST_F (Commands, DroppedKitFiles)
{
    OpenEditor open (processor);
    auto& main = open.main();
    const auto folder = juce::File::createTempFile ("drops");
    const auto first = folder.getChildFile ("first.vlp"), second = folder.getChildFile ("second.vlp");
    const auto capitals = folder.getChildFile ("CAPITALS.VLP"), sound = folder.getChildFile ("sound.vlms");
    writeKitFile (first, "first", 1.0f);
    writeKitFile (second, "second", 1.0f);
    writeKitFile (capitals, "capitals", 1.0f);
    writeKitFile (sound, "sound", 1.0f);

    // The window accepts the drag even of a file it won't load; the extension is judged only at
    // the drop.
    EXPECT_TRUE (main.isInterestedInFileDrag ({ sound.getFullPathName() }));
    // Of several kits dropped together, the first is loaded.
    main.filesDropped ({ first.getFullPathName(), second.getFullPathName() }, 10, 10);
    EXPECT_EQ (processor.kitName, "first");
    main.filesDropped ({ capitals.getFullPathName() }, 10, 10);
    // The name comes from the file, not from its contents, which were written as "capitals". The
    // extension matches in either case.
    EXPECT_EQ (processor.kitName, "CAPITALS");
    // Only the first file counts: a sound in front means that the kit behind it isn't loaded, and
    // the name stays as it was.
    main.filesDropped ({ sound.getFullPathName(), first.getFullPathName() }, 10, 10);
    EXPECT_EQ (processor.kitName, "CAPITALS");
    folder.deleteRecursively();
}

TEST_F (Commands, MidiLearnFromTheKnobsMenuAndMapFiles)
{
    OpenEditor open (processor);
    auto& main = open.main();
    auto& map = processor.ccMapper;

    // The cutoff knob of part C's engine panel.
    auto* cutoff = find (*main.getPanel (0), withId ("C_Cutoff"));
    ASSERT_NE (cutoff, nullptr);

    // Controller 74 arrives through the audio callback.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 64), 0);
    // Leaves 74 as the last controller received, which is what the knob's menu will assign.
    processor.processBlock (buffer, midi);

    // Alt-click opens the knob's menu, which takes the keys as the modal component. One press of
    // Down highlights the first item, two the second, and Return chooses it.
    const auto chooseFromLearnMenu = [&] (int downPresses)
    {
        const juce::Point<float> centre (15.0f, 15.0f);
        cutoff->mouseDown (mouseEventAt (*cutoff, centre, centre, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        for (int i = 0; i < downPresses; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessageLoopUntil (2000, [&] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        // The chosen item's action arrives as a message after the menu has closed, so it must be
        // delivered before the caller reads the map.
        runPendingMessages();
    };

    // The first item assigns the last controller, the second removes the assignment, after which
    // the map answers -1.
    chooseFromLearnMenu (1);
    EXPECT_EQ (map.getAssignedController ("C_Cutoff"), 74);
    chooseFromLearnMenu (2);
    EXPECT_EQ (map.getAssignedController ("C_Cutoff"), -1);

    // Save, clear, load: the same map. A name typed without extension gets it.
    chooseFromLearnMenu (1);
    auto& manager = main.getMidiLearnManager();
    const auto folder = juce::File::createTempFile ("maps");
    // createTempFile() only picks an unused path, so the folder has to be made before anything is
    // saved in it.
    folder.createDirectory();
    manager.saveMapTo (folder.getChildFile ("mine"));
    const auto saved = folder.getChildFile ("mine.mpcc");
    ASSERT_TRUE (saved.existsAsFile());
    // The map is emptied first, so that 74 can come back only from the file.
    EXPECT_TRUE (choose (main.createMainMenu(), "CLEAR"));
    EXPECT_EQ (map.getAssignedController ("C_Cutoff"), -1);
    manager.loadMapFrom (saved);
    EXPECT_EQ (map.getAssignedController ("C_Cutoff"), 74);

    // A wrong root element, a broken file and cancelled dialogs change nothing.
    const auto wrong = folder.getChildFile ("wrong.mpcc");
    // The entry inside is well formed, so C_Level would get controller 3 if the root's name were
    // ignored.
    wrong.replaceWithText ("<Something_Else><C_Level cc=\"3\"/></Something_Else>");
    const auto broken = folder.getChildFile ("broken.mpcc");
    // The text breaks off inside its second tag, so it can't be parsed as XML.
    broken.replaceWithData ("<Velmorin_MIDI_MAP><C_Le\xff", 24);
    for (const auto& file : { wrong, broken, juce::File() })
        manager.loadMapFrom (file);
    manager.saveMapTo (juce::File());
    EXPECT_EQ (map.getAssignedController ("C_Cutoff"), 74);
    EXPECT_EQ (map.getAssignedController ("C_Level"), -1);
    // mine, wrong and broken: the cancelled save added no fourth file.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 3);

    folder.deleteRecursively();
}

// Apart from the editor being created, nothing is compared: the test passes if a hundred windows
// open and close without a crash or a hang.
TEST_F (Commands, OpenedAndClosedWhileAudioAndProgramChangesRun)
{
    for (const auto* name : { "one", "two" })
        writeKitFile (PresetFolder::midiFolder().getChildFile (juce::String (name) + ".vlp"), name, 300.0f);
    // A processor of its own, constructed once the two kits are on disk; the fixture's was
    // constructed before they were written.
    VelmorinAudioProcessor withMidiKits;
    withMidiKits.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (withMidiKits.getTotalNumOutputChannels(), 256);
        for (int i = 0; ! stop.load(); ++i)
        {
            juce::MidiBuffer midi;
            // One note a block, going round 36 to 47: block 13 plays 37.
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 12, 0.9f), 0);
            // Every twentieth block changes the program, alternately 0 and 1: block 0 asks for 0,
            // block 20 for 1, block 40 for 0. It comes one sample after the note.
            if (i % 20 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, (i / 20) % 2), 1);
            withMidiKits.processBlock (buffer, midi);
        }
    });

    for (int round = 0; round < 100; ++round)
    {
        OpenEditor open (withMidiKits);
        ASSERT_NE (open.editor, nullptr);
        runMessageLoop (2);
        // Now and then a menu is still open when the host closes the window.
        if (round % 10 == 3)
            button (open.main(), withTitle ("Kit Menu")).triggerClick();
        // Rounds 3, 13, 23 and so on open the kit menu, rounds 7, 17, 27 and so on the main one.
        // The posted click acts in the short loop below, and the window closes at the end of the
        // round.
        if (round % 10 == 7)
            button (open.main(), isMenuButton).triggerClick();
        runMessageLoop (2);
    }
    // Messages left by the closed windows are handled while the processor still exists and audio
    // still runs; then any menu left open is closed and its own messages follow.
    runMessageLoop (100);
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoop (50);

    stop = true;
    // The thread holds the processor and the flag by reference, so it must end before either goes
    // out of scope.
    audio.join();
}
