// MORPH in the window: the knob and its menu in the kit bar, COPY SOUND TO B
// in the sound menus, and the names the window shows after a swap, each
// reached through the window's own controls and menus.

#include "MainComponentTestHelpers.h"
#include "editor/LogoComponent.h"

using namespace window_testing;
using namespace testing_helpers;
using drawing::near;

namespace
{
// Fixture for the MORPH tests, each of which opens its own window on the one processor here. A's
// sounds live in the parameters and soundNames, B's in soundsB; soundsOfA and soundsOfFactoryKit
// return the first kind as a SoundsB::Set, so that bHolds can compare B with either. A set taken
// before a menu action serves as the expected value after it and after its undo.
struct MorphControls : PresetFolderTest
{
    // Runs the action of the menu item with this text, looking into submenus.
    static bool choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        // The first item with the text, an action and no submenu of its own wins, so a submenu
        // title with the same text is passed over. Whether the item is enabled is not looked at; a
        // test that depends on that must check it itself.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().subMenu == nullptr && it.getItem().action != nullptr)
            {
                // Callers pass a menu built in the call itself. It lives until that full
                // expression ends, so the action runs while its item still exists.
                it.getItem().action();
                return true;
            }
        return false;
    }

    // The (id, text) of every item of a menu's submenus with this title, in order.
    static std::vector<std::pair<int, juce::String>> itemsUnder (const juce::PopupMenu& menu, const juce::String& title)
    {
        std::vector<std::pair<int, juce::String>> items;
        // The outer iterator goes into submenus, the inner one does not, so items nested deeper
        // under the title are left out. If several submenus share the title, their items end up in
        // one list.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == title && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator inner (*it.getItem().subMenu); inner.next();)
                    items.emplace_back (inner.getItem().itemID, inner.getItem().text);
        return items;
    }

    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // A factory kit's sounds, as a processor that loaded it holds them.
    SoundsB::Set soundsOfFactoryKit (int index)
    {
        // A second processor loads the kit, so the one under test keeps its sounds and undo
        // history. The index counts from 0, while the window's kit menus number the same kit index
        // + 1.
        VelmorinAudioProcessor other;
        other.kits.loadFactoryKit (*other.factoryKits.getPreset (index));
        return SoundsB::fromParameters (other.parameters, other.soundNames);
    }

    SoundsB::Set soundsOfA() { return SoundsB::fromParameters (processor.parameters, processor.soundNames); }

    // Whether B holds these sounds, part by part, names included.
    ::testing::AssertionResult bHolds (const SoundsB::Set& expected)
    {
        // Values and name are compared separately, so a part with the right sound under an old
        // name fails too. The first part that differs ends the check; if the message gives the
        // same name twice, it was the values that differed.
        const auto& b = processor.soundsB.get();
        for (size_t part = 0; part < b.size(); ++part)
            if (! b[part].holdsSameSound (expected[part]) || b[part].name != expected[part].name)
                return ::testing::AssertionFailure() << "part " << part << " holds " << b[part].name << ", not " << expected[part].name;
        return ::testing::AssertionSuccess();
    }

    // Each test's window is a local variable, so it closes before this member is destroyed.
    VelmorinAudioProcessor processor;
};

}

TEST_F (MorphControls, KnobAndMenuButtonSitInTheKitBarBetweenTheMenuButtonAndTheLogoInBothViews)
{
    OpenEditor open (processor);
    auto& main = open.main();
    auto* knob = find (main, withId (ParameterIds::morph), Depth::children);
    auto* menuButton = find (main, withTitle ("Morph Menu"), Depth::children);
    auto* mainMenu = find (main, isMenuButton, Depth::children);
    ASSERT_TRUE (knob != nullptr && menuButton != nullptr && mainMenu != nullptr);
    // The knob covers x 627 to 655 and the button starts at 657, which leaves a gap of 2 pixels.
    // Both are centred on y 599: 585 + 14 and 589 + 10.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (627, 585, 28, 28));
    EXPECT_EQ (menuButton->getBounds(), juce::Rectangle<int> (657, 589, 58, 20));

    // Where the maker's logo starts to draw, in the window.
    auto logos = findAll (main, [] (juce::Component& c) { return dynamic_cast<velmorin::LogoComponent*> (&c) != nullptr; }, Depth::children);
    ASSERT_EQ (logos.size(), 2u);
    auto& makerLogo = *logos.front();
    const auto drawn = drawing::snapshot (makerLogo);
    // The logo's right edge doubles as "nothing found yet". Columns are searched from the left,
    // and the break leaves just the inner loop; the changed logoLeft then ends the outer one. If
    // the first drawn pixel is in column 12 of a logo at x 800, logoLeft becomes 812.
    int logoLeft = makerLogo.getRight();
    for (int x = 0; x < drawn.getWidth() && logoLeft == makerLogo.getRight(); ++x)
        for (int y = 0; y < drawn.getHeight(); ++y)
            if (drawn.getPixelAt (x, y).getAlpha() > 0)
            {
                logoLeft = makerLogo.getX() + x;
                break;
            }

    const auto bar = GuiLayout::build().bottomBar.withTrimmedTop (2); // under its black rule
    for (auto* control : { knob, menuButton })
    {
        const auto bounds = control->getBounds();
        EXPECT_TRUE (bar.contains (bounds)) << bounds.toString().toStdString();
        EXPECT_GT (bounds.getX(), mainMenu->getRight());
        EXPECT_LT (bounds.getRight(), logoLeft);
        for (auto* other : main.getChildren())
        {
            // The logos are exempt because their bounds may reach over the controls with
            // transparent pixels; the check against logoLeft covers what they draw. Other children
            // count even while hidden, since visibility is not asked for.
            if (other != control && std::find (logos.begin(), logos.end(), other) == logos.end())
            {
                EXPECT_FALSE (other->getBounds().intersects (bounds)) << other->getTitle() << " " << other->getBounds().toString();
            }
        }
    }

    // Both take clicks, and the knob shows its parameter, in the SOUND view and
    // in the pattern view: at 100 % the arc's left is in the knob's colour, at 0 % not.
    const juce::Colour arc (0xff2660a4);
    // With the knob at 627, 585 this is the point 630, 599. The knob is a direct child of the
    // window, so its bounds are already in the coordinates of the window's picture.
    const juce::Point<int> arcLeft (knob->getX() + 3, knob->getBounds().getCentreY());
    for (const auto* view : { "Show Sound", "Show Pattern" })
    {
        click (*dynamic_cast<juce::Button*> (find (main, withTitle (view))));
        EXPECT_EQ (main.showsPatterns(), juce::String (view) == "Show Pattern");
        // getComponentAt returns the topmost visible component that accepts the point, so this
        // fails if a view lies over the control and would take its clicks.
        EXPECT_EQ (main.getComponentAt (knob->getBounds().getCentre()), knob) << view;
        EXPECT_EQ (main.getComponentAt (menuButton->getBounds().getCentre()), menuButton) << view;
        for (const auto percent : { 100.0f, 0.0f })
        {
            setPlainValue (processor, ParameterIds::morph, percent);
            main.timerCallback();
            const auto colour = drawing::snapshot (main).getPixelAt (arcLeft.x, arcLeft.y);
            // The cast turns the result of near into a plain bool, so one line checks both cases:
            // a match is expected at 100 and no match at 0.
            EXPECT_EQ ((bool) near (colour, arc, 24), percent > 50.0f) << view << " at " << percent << " %: " << colour.toDisplayString (true);
        }
    }
}

TEST_F (MorphControls, TheKnobTurnsMorphInOneUndoStepFollowsTheHostAndLearnsAController)
{
    OpenEditor open (processor);
    auto& main = open.main();
    auto& knob = *dynamic_cast<juce::Slider*> (find (main, withId (ParameterIds::morph), Depth::children));
    // With the history empty, the undo below can take back nothing older than the drag.
    processor.undoManager.clearUndoHistory();

    dragVertically (knob, -60.0f);
    const auto turned = plainValue (processor, ParameterIds::morph);
    EXPECT_GT (turned, 10.0f);
    // Undo works on the tree, which follows the parameters on a timer.
    const auto inTree = [this] { return (float) processor.parameters.getParameterAsValue (ParameterIds::morph).getValue(); };
    runMessageLoopUntil (3000, [&] { return inTree() == turned; });
    processor.undoManager.undo();
    // A single undo has to bring back the starting value 0. If each mouse move were a step of its
    // own, the knob would stop at a value in between.
    EXPECT_EQ (plainValue (processor, ParameterIds::morph), 0.0f);
    processor.undoManager.redo();
    EXPECT_EQ (plainValue (processor, ParameterIds::morph), turned);

    setPlainValue (processor, ParameterIds::morph, 75.0f);
    main.timerCallback();
    EXPECT_NEAR (knob.getValue(), 75.0, 0.01) << "automation shows";
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "75.0 %");

    // Controller 21 arrives through the audio callback; Alt-click, ASSIGN TO LAST CC.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
    const auto controller = [&] (int value) { sendController (processor, buffer, 21, value); };
    // The controller has to arrive before the menu is used, because the item assigns the last one
    // received. The click at 14, 14 is the middle of the 28 by 28 knob.
    controller (10);
    ASSERT_TRUE (assignLastControllerByAltClick (knob, { 14.0f, 14.0f }));
    EXPECT_EQ (processor.ccMapper.getAssignedController (ParameterIds::morph), 21);

    // 127 is the top of a controller's range and so means 100 %. The parameter was left at 75, so
    // an assignment without effect would fail here.
    controller (127);
    EXPECT_NEAR (plainValue (processor, ParameterIds::morph), 100.0f, 0.5f) << "the controller turns it";
}

TEST_F (MorphControls, EachMenuItemChangesBInOneUndoStep)
{
    // The kit is on disk before the window opens, so that the USER lists can show it. Its 700 is
    // the cutoff looked for in B further down.
    writeKitFile (PresetFolder::root().getChildFile ("mine.vlp"), "mine", 700.0f);
    OpenEditor open (processor);
    auto& main = open.main();

    std::vector<juce::String> items;
    const auto menu = main.createMorphMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem().text);
    // This iterator stays at the top level, so the kit submenus appear by title alone. The last
    // character of the second title is an ellipsis given as UTF-8 bytes, which juce::String must
    // be told through CharPointer_UTF8.
    EXPECT_EQ (items, (std::vector<juce::String> { "COPY SOUNDS TO B", juce::String (juce::CharPointer_UTF8 ("LOAD KIT AS B\xe2\x80\xa6")), "SWAP A AND B", "CLEAR B" }));

    // The kits are listed, and numbered, as the kit menu lists them.
    for (const auto* list : { "FACTORY", "USER" })
        EXPECT_EQ (itemsUnder (menu, list), itemsUnder (main.createKitMenu(), list)) << list;
    // User kits are numbered on from the factory kits: with 20 factory kits, "mine" is 21.
    EXPECT_EQ (itemsUnder (menu, "USER"), (std::vector<std::pair<int, juce::String>> { { processor.factoryKits.size() + 1, "mine" } }));

    const auto digits = processor.factoryKits.names.indexOf ("Digits_Kit");
    // indexOf gives -1 for a missing name, which would turn into id 0, the "nothing chosen" case
    // tested below.
    ASSERT_GE (digits, 0);
    const auto a = soundsOfA();
    processor.undoManager.clearUndoHistory();

    // A factory kit, then a user kit, as B; A stays.
    main.morphKitChosen (digits + 1);
    EXPECT_TRUE (bHolds (soundsOfFactoryKit (digits)));
    main.morphKitChosen (processor.factoryKits.size() + 1);
    EXPECT_EQ (processor.soundsB.get()[0].name, "mine_sound_0");
    EXPECT_EQ (processor.soundsB.get()[0].values[(size_t) PartParam::cutoff], 700.0f);
    EXPECT_EQ (soundsOfA()[0].name, a[0].name);
    processor.undoManager.undo();
    EXPECT_TRUE (bHolds (soundsOfFactoryKit (digits))) << "one undo step each";
    // 0 is what a popup menu returns when it is dismissed. With one user kit, size + 2 is the
    // first number past the list. Neither may change B.
    main.morphKitChosen (0);
    main.morphKitChosen (processor.factoryKits.size() + 2);
    EXPECT_TRUE (bHolds (soundsOfFactoryKit (digits))) << "nothing chosen, or no such kit";

    // SWAP: A becomes Digits_Kit's sounds and names, B the old A; undo returns both.
    ASSERT_TRUE (choose (main.createMorphMenu(), "SWAP A AND B"));
    EXPECT_TRUE (bHolds (a));
    const auto swapped = soundsOfA();
    const auto digitsSounds = soundsOfFactoryKit (digits);
    for (size_t part = 0; part < swapped.size(); ++part)
    {
        EXPECT_TRUE (swapped[part].holdsSameSound (digitsSounds[part])) << part;
        EXPECT_EQ (swapped[part].name, digitsSounds[part].name);
    }
    // One undo has to restore both sides, so the swap's changes to B, the parameters and the names
    // must share one transaction.
    processor.undoManager.undo();
    EXPECT_TRUE (bHolds (digitsSounds));
    EXPECT_EQ (soundsOfA()[3].name, a[3].name);

    // COPY SOUNDS TO B and CLEAR B both make B what A is.
    for (const auto* item : { "COPY SOUNDS TO B", "CLEAR B" })
    {
        ASSERT_TRUE (choose (main.createMorphMenu(), item)) << item;
        EXPECT_TRUE (bHolds (a)) << item;
        // The undo puts Digits_Kit back in B, so the second item starts from the same state as the
        // first.
        processor.undoManager.undo();
        EXPECT_TRUE (bHolds (digitsSounds)) << item << " undone";
    }
}

TEST_F (MorphControls, CopySoundToBInASoundMenuCopiesJustThatPart)
{
    OpenEditor open (processor);
    auto& main = open.main();
    const auto digits = processor.factoryKits.names.indexOf ("Digits_Kit");
    main.morphKitChosen (digits + 1);
    const auto digitsSounds = soundsOfFactoryKit (digits);
    const auto a = soundsOfA();
    // If both kits had the same sound in part 3, the copy would change no values and the test
    // would show little.
    ASSERT_FALSE (digitsSounds[3].holdsSameSound (a[3]));

    auto* panel = main.getPanel (3);
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (choose (panel->createSoundMenu(), "COPY SOUND TO B"));
    // B is expected to keep Digits_Kit in the other parts. bHolds goes through all of them, so a
    // copy that spills over into a part where the two kits differ fails.
    auto expected = digitsSounds;
    expected[3] = a[3];
    EXPECT_TRUE (bHolds (expected));

    processor.undoManager.undo();
    EXPECT_TRUE (bHolds (digitsSounds));
}

TEST_F (MorphControls, TheWindowShowsTheNamesASwapAndItsUndoLeave)
{
    OpenEditor open (processor);
    auto& main = open.main();
    main.morphKitChosen (processor.factoryKits.names.indexOf ("Digits_Kit") + 1);
    // This has to be a copy, since the swap changes soundNames itself.
    const auto namesOfA = processor.soundNames;
    const auto namesOfB = [this]
    {
        juce::StringArray names;
        for (const auto& sound : processor.soundsB.get())
            names.add (sound.name);
        return names;
    }();
    // With equal names on both sides, the checks below would pass even if the window never
    // refreshed.
    ASSERT_NE (namesOfA, namesOfB);

    // Each strip's name and each panel's sound button, within a tick of the timer.
    const auto shows = [&main] (const juce::StringArray& names)
    {
        // Each check runs one tick by hand, and the names must be right after it. The strip's name
        // is looked for by text among the window's direct children, the sound button by title
        // inside the part's own panel.
        main.timerCallback();
        for (int part = 0; part < numParts; ++part)
        {
            auto* soundButton = dynamic_cast<juce::TextButton*> (find (*main.getPanel (part), withTitle ("Sound Preset Menu")));
            if (find (main, withText (names[part]), Depth::children) == nullptr || soundButton == nullptr
                || soundButton->getButtonText() != names[part])
                return ::testing::AssertionFailure() << "part " << part << " does not show " << names[part];
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE (shows (namesOfA));
    ASSERT_TRUE (choose (main.createMorphMenu(), "SWAP A AND B"));
    EXPECT_TRUE (shows (namesOfB)) << "swapped";
    // Undo and redo change the names without going through the window's menu, so the tick has to
    // pick up the change from the processor.
    processor.undoManager.undo();
    EXPECT_TRUE (shows (namesOfA)) << "undone";
    processor.undoManager.redo();
    EXPECT_TRUE (shows (namesOfB)) << "redone";
}
