// Saving kits and sounds under a name, as a user does it: the menu item, the
// name prompt typed into, the replace question, and what is on disk after.

#include "MainComponentTestHelpers.h"
#include "state/KitPresets.h"
#include "state/SoundPresets.h"

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>

using namespace window_testing;
using namespace testing_helpers;

namespace
{
// Root writes into read-only folders; this thread gives that power up for a while.
struct WithoutRootFileAccess
{
    WithoutRootFileAccess()
    {
        syscall (SYS_capget, &header, saved);
        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall (SYS_capset, &header, reduced);
    }
    ~WithoutRootFileAccess() { syscall (SYS_capset, &header, saved); }

    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
};

// Files may grow to only a few bytes, as on a full disk.
struct WithFullDisk
{
    WithFullDisk()
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit tiny { 512, saved.rlim_max };
        setrlimit (RLIMIT_FSIZE, &tiny);
    }
    ~WithFullDisk() { setrlimit (RLIMIT_FSIZE, &saved); }

    rlimit saved {};
};

struct SavePresets : PresetFolderTest
{
    SavePresets()
    {
        processor.seedRandomGenerators (11);
        open.editor->addToDesktop (0);
        open.editor->setVisible (true);
        runMessageLoop (50);
    }

    MainComponent& main() { return open.main(); }
    SavePrompt* prompt() { return main().getSavePrompt(); }
    bool promptIsOpen() { return prompt() != nullptr && prompt()->isVisible(); }

    juce::String promptMessage()
    {
        auto* label = dynamic_cast<juce::Label*> (find (*prompt(), withId ("savePromptMessage")));
        return label != nullptr ? label->getText() : "(no message)";
    }

    // Runs the action of the menu item with this text, as choosing it does.
    static void choose (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().action != nullptr)
            {
                it.getItem().action();
                runPendingMessages();
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }

    static int idOf (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().itemID;
        return 0;
    }

    static bool isTicked (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().isTicked;
        return false;
    }

    // A key as the window gets it: to the component that has the keyboard focus.
    void press (const juce::KeyPress& key)
    {
        // Test programs running beside this one on the same X display can take
        // the input focus. The window takes it back, as a click on it would, and
        // the framework hands it to the component that had it.
        if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
        {
            main().getPeer()->grabFocus();
            runMessageLoopUntil (2000, [] { return juce::Component::getCurrentlyFocusedComponent() != nullptr; });
        }

        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        focused->getPeer()->handleKeyPress (key);
        runPendingMessages();
    }

    void type (const juce::String& text)
    {
        // The key code the Linux window gives a typed character.
        for (auto c : text)
            press (juce::KeyPress ((int) juce::CharacterFunctions::toUpperCase (c), {}, c));
    }

    // Replaces the prompt's whole text (it starts selected) and presses Return.
    void enterName (const juce::String& name)
    {
        type (name);
        press (juce::KeyPress (juce::KeyPress::returnKey));
    }

    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;
        for (auto* p : processor.getParameters())
            values[dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID] = p->getValue();
        return values;
    }

    VelmorinAudioProcessor processor;
    OpenEditor open { processor };
};

// The 41 sound values and the feedback mode: what a sound carries.
std::vector<juce::String> soundSuffixes()
{
    std::vector<juce::String> suffixes;
    for (int i = 0; i < numPartParameters; ++i)
    {
        const auto suffix = partParameterSuffix ((PartParam) i);
        if (! juce::StringArray { "Pan", "Trigger_Probability", "Velocity_Random_Amount", "Solo", "Mute" }.contains (suffix))
            suffixes.push_back (suffix);
    }
    return suffixes;
}
}

TEST_F (SavePresets, KitSavedFromThePromptComesBackWhole)
{
    // The strips show a sound the loaded kit did not have.
    main().getPanel (0)->selectNextSound();
    processor.randomizer.randomizeGroupByAmount (3, 1.0f);
    const auto shownSounds = processor.soundNames;

    choose (main().createKitMenu(), "SAVE KIT AS...");
    ASSERT_TRUE (promptIsOpen());
    auto& field = prompt()->getNameField();
    EXPECT_TRUE (field.hasKeyboardFocus (true));
    EXPECT_EQ (field.getText(), "Leftfield_Kit");
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, field.getTotalNumChars()));

    enterName ("My Kit.v2");
    EXPECT_FALSE (promptIsOpen());
    ASSERT_TRUE (KitPresets::userKitFile ("My Kit.v2").existsAsFile());
    EXPECT_EQ (processor.kitName, "My Kit.v2");
    EXPECT_TRUE (isTicked (main().createKitMenu(), "My Kit.v2"));
    const auto saved = allValues();

    // Every part changes, then the kit comes back from the USER menu.
    processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (1));
    processor.bulkActions.randomizeAllSounds();
    ASSERT_NE (allValues(), saved);
    main().kitMenuChosen (idOf (main().createKitMenu(), "My Kit.v2"));
    EXPECT_EQ (allValues(), saved);
    EXPECT_EQ (processor.kitName, "My Kit.v2");
    EXPECT_EQ (processor.soundNames, shownSounds);

    // Stepping passes through it like any user kit.
    writeKitFile (KitPresets::userKitFile ("Other"), "Other", 300.0f);
    processor.kits.selectNextKit();
    EXPECT_EQ (processor.kitName, "Other");
    processor.kits.selectNextKit();
    EXPECT_EQ (processor.kitName, "My Kit.v2");
    EXPECT_EQ (allValues(), saved);
}

TEST_F (SavePresets, SoundSavedFromPartCGivesPartFExactlyThatSound)
{
    processor.randomizer.randomizeGroupByAmount (0, 1.0f);
    for (const auto* suffix : { "Tuned_Mode", "oscillator_feedback_mode" })
        processor.parameters.getParameter (partPrefix (0) + "_" + suffix)->setValueNotifyingHost (1.0f);
    const auto fOwn = [this] (const char* suffix) { return processor.parameters.getParameter (juce::String ("F_") + suffix)->getValue(); };
    processor.parameters.getParameter ("F_Pan")->setValueNotifyingHost (0.2f);
    processor.parameters.getParameter ("F_Mute")->setValueNotifyingHost (1.0f);
    const std::map<juce::String, float> fKept { { "Pan", fOwn ("Pan") }, { "Mute", fOwn ("Mute") }, { "Solo", fOwn ("Solo") },
                                                { "Trigger_Probability", fOwn ("Trigger_Probability") } };

    const juce::String crunchy (juce::CharPointer_UTF8 ("Crunchy \xc3\x9cn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9"));
    auto* panelC = main().getPanel (0);
    choose (panelC->createSoundMenu(), "SAVE SOUND AS...");
    ASSERT_TRUE (promptIsOpen());
    EXPECT_EQ (prompt()->getNameField().getText(), processor.soundNames[0]);
    enterName (crunchy);
    EXPECT_FALSE (promptIsOpen());
    EXPECT_TRUE (SoundPresets::userSoundFile (crunchy).existsAsFile());
    EXPECT_EQ (processor.soundNames[0], crunchy);
    EXPECT_TRUE (isTicked (panelC->createSoundMenu(), crunchy));

    auto* panelF = main().getPanel (5);
    panelF->soundMenuChosen (idOf (panelF->createSoundMenu(), crunchy));
    EXPECT_EQ (processor.soundNames[5], crunchy);
    for (const auto& suffix : soundSuffixes())
        EXPECT_EQ (processor.parameters.getParameter ("F_" + suffix)->getValue(),
                   processor.parameters.getParameter ("C_" + suffix)->getValue()) << suffix;
    for (const auto& [suffix, value] : fKept)
        EXPECT_EQ (fOwn (suffix.toRawUTF8()), value) << suffix;
}

TEST_F (SavePresets, NamesAreCheckedAndEveryRejectionSaysWhy)
{
    struct Case { juce::String typed; juce::String reason; };
    const Case cases[] = {
        { "   ", "Enter a name." },
        { juce::String::repeatedString ("x", 65), "A name has at most 64 characters." },
        // Within 64 characters, but over 200 bytes as UTF-8.
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81"), 51), "A name this long cannot be a file name." },
        { "a/b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a\\b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a:b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a*b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a?b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a\"b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a<b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a>b", "A name cannot contain / \\ : * ? \" < > |" },
        { "a|b", "A name cannot contain / \\ : * ? \" < > |" },
        { "tab\there", "A name cannot contain control characters." },
        { ".", "A name cannot start with a dot." },
        { "..", "A name cannot start with a dot." },
        { ".hidden", "A name cannot start with a dot." },
        { "con", "\"con\" is reserved on Windows." },
        { "Nul.txt", "\"Nul.txt\" is reserved on Windows." },
        { "COM1", "\"COM1\" is reserved on Windows." },
        { "lpt9", "\"lpt9\" is reserved on Windows." },
        { "LEFTFIELD_kit", "\"LEFTFIELD_kit\" is a factory kit." },
        // Accepted, trimmed where typed with spaces around.
        { "  padded  ", "" },
        { juce::String::repeatedString ("y", 64), "" },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81"), 50), "" },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x83\x89"), 64), "" },
        { "a.b", "" },
        { "COM0", "" },
        { "CONSOLE", "" },
        { "~", "" },
        { "~y Kit", "" },
        { juce::CharPointer_UTF8 ("\xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0 Kit"), "" },
    };

    for (const auto& c : cases)
    {
        choose (main().createKitMenu(), "SAVE KIT AS...");
        // What a paste puts into the field, then Return.
        prompt()->getNameField().insertTextAtCaret (c.typed);
        press (juce::KeyPress (juce::KeyPress::returnKey));

        if (c.reason.isNotEmpty())
        {
            EXPECT_TRUE (promptIsOpen()) << c.typed;
            EXPECT_EQ (promptMessage(), c.reason) << c.typed;
            EXPECT_TRUE (PresetFolder::listUserKits().isEmpty()) << c.typed;
        }
        else
        {
            EXPECT_FALSE (promptIsOpen()) << c.typed;
            EXPECT_EQ (PresetFolder::listUserKits(), juce::StringArray (c.typed.trim())) << c.typed;
            EXPECT_EQ (processor.kitName, c.typed.trim());
        }
        if (promptIsOpen())
            press (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_FALSE (promptIsOpen());
        PresetFolder::root().deleteRecursively();
    }

    // Sounds may not take a factory sound's name either.
    choose (main().getPanel (0)->createSoundMenu(), "SAVE SOUND AS...");
    prompt()->getNameField().insertTextAtCaret ("kick_dust");
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (promptMessage(), "\"kick_dust\" is a factory sound.");
}

TEST_F (SavePresets, AnExistingNameIsReplacedOnlyWhenTheUserSaysSo)
{
    const auto file = KitPresets::userKitFile ("Mine");
    writeKitFile (file, "Mine", 300.0f);
    const auto before = file.loadFileAsString();

    // Escape at the question: nothing written, nothing renamed.
    choose (main().createKitMenu(), "SAVE KIT AS...");
    enterName ("Mine");
    ASSERT_TRUE (prompt()->isAskingToReplace());
    EXPECT_EQ (promptMessage(), "A kit named \"Mine\" exists. Replace it?");
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (promptIsOpen());
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (processor.kitName, "Leftfield_Kit");

    // The CANCEL button likewise.
    choose (main().createKitMenu(), "SAVE KIT AS...");
    enterName ("Mine");
    click (*dynamic_cast<juce::Button*> (find (*prompt(), withText ("CANCEL"))));
    EXPECT_EQ (file.loadFileAsString(), before);

    // Return replaces it.
    choose (main().createKitMenu(), "SAVE KIT AS...");
    enterName ("Mine");
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (promptIsOpen());
    EXPECT_NE (file.loadFileAsString(), before);
    EXPECT_EQ (processor.kitName, "Mine");
}

TEST_F (SavePresets, AFailedWriteSaysSoAndChangesNothing)
{
    const auto kitNameBefore = processor.kitName;
    const auto soundsBefore = processor.soundNames;

    // A read-only preset folder.
    PresetFolder::createFolders();
    SoundPresets::userSoundFile ("x").getParentDirectory().createDirectory();
    for (const auto& folder : { PresetFolder::root(), PresetFolder::soundsFolder() })
        ASSERT_TRUE (folder.setReadOnly (true));
    {
        WithoutRootFileAccess asAUser;
        choose (main().createKitMenu(), "SAVE KIT AS...");
        enterName ("New");
        EXPECT_TRUE (promptIsOpen());
        EXPECT_EQ (promptMessage(), "Could not write preset to file.");
        press (juce::KeyPress (juce::KeyPress::escapeKey));

        choose (main().getPanel (0)->createSoundMenu(), "SAVE SOUND AS...");
        enterName ("New");
        EXPECT_EQ (promptMessage(), "Could not write preset to file.");
        press (juce::KeyPress (juce::KeyPress::escapeKey));
    }
    for (const auto& folder : { PresetFolder::root(), PresetFolder::soundsFolder() })
        folder.setReadOnly (false);
    EXPECT_FALSE (KitPresets::userKitFile ("New").exists());
    EXPECT_FALSE (SoundPresets::userSoundFile ("New").exists());
    EXPECT_EQ (processor.kitName, kitNameBefore);
    EXPECT_EQ (processor.soundNames.joinIntoString (","), soundsBefore.joinIntoString (","));

    // A write that fails half way leaves the kit it was replacing byte for byte.
    const auto file = KitPresets::userKitFile ("Mine");
    writeKitFile (file, "Mine", 300.0f);
    const auto before = file.loadFileAsString();
    choose (main().createKitMenu(), "SAVE KIT AS...");
    enterName ("Mine");
    {
        WithFullDisk full;
        press (juce::KeyPress (juce::KeyPress::returnKey));
    }
    EXPECT_EQ (promptMessage(), "Could not write preset to file.");
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (PresetFolder::root().getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (processor.kitName, kitNameBefore);
}

TEST_F (SavePresets, TheDefaultCarriesTheSoundNamesShown)
{
    main().getPanel (0)->selectNextSound();
    const auto shown = processor.soundNames;
    ASSERT_NE (shown[0], "KICK_Dust");

    choose (main().createMainMenu(), "SAVE CURRENT STATE AS DEFAULT");
    VelmorinAudioProcessor next;
    EXPECT_EQ (next.soundNames, shown);
    EXPECT_EQ (next.kitName, "User_Default");
    EXPECT_EQ (juce::XmlDocument::parse (PresetFolder::userDefaultFile())->getStringAttribute ("Kit_Name"), "User_Default");
}

TEST_F (SavePresets, APromptLeftOpenWhenTheEditorClosesDoesNothing)
{
    choose (main().createKitMenu(), "SAVE KIT AS...");
    type ("Left open");

    // The host closes the window; the user's Return never comes.
    processor.editorBeingDeleted (open.editor.get());
    open.editor.reset();
    runMessageLoop (100);
    EXPECT_TRUE (PresetFolder::listUserKits().isEmpty());
    EXPECT_EQ (processor.kitName, "Leftfield_Kit");
}
