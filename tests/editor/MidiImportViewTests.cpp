// A MIDI file dropped on the pattern view, or chosen with IMPORT MIDI...,
// through the real window: the shown pattern takes it in one undoable step,
// and a file that gives nothing leaves it as it was with a message.

#include "PatternViewTestFixture.h"
#include "sequencer/PatternMidiFile.h"

namespace
{
// Where the window would hand a drop at a point: the innermost component
// there that takes files, as the framework's peer looks for it.
juce::FileDragAndDropTarget* dropTargetAt (MainComponent& main, juce::Point<int> at, const juce::StringArray& files)
{
    for (auto* c = main.getComponentAt (at); c != nullptr; c = c->getParentComponent())
        if (auto* target = dynamic_cast<juce::FileDragAndDropTarget*> (c); target != nullptr && target->isInterestedInFileDrag (files))
            return target;
    return nullptr;
}

juce::AlertWindow* shownBox()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

struct MidiImportViewTest : PatternViewTest {};
}

TEST_F (MidiImportViewTest, AMidiFileDroppedOnTheGridBecomesTheShownPatternUndoably)
{
    // A groove written as Velmorin writes it: kick on 1 and 9, an accented snare on 5, a roll on 15.
    PatternBank::Pattern groove;
    for (int s : { 0, 8 })
        groove.setStep (0, s, { true, false, false, {} });
    groove.setStep (2, 4, { true, true, false, {} });
    groove.setStep (6, 14, { true, false, true, {} });
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmorin-import-test");
    folder.createDirectory();
    const auto file = folder.getChildFile ("groove.mid");
    ASSERT_TRUE (PatternMidiFile::write (PatternMidiFile::make (groove, processor.sequencerSettings(), 120.0, 4.0), file).wasOk());
    const auto garbage = folder.getChildFile ("broken.mid");
    ASSERT_TRUE (garbage.replaceWithText ("MThd but nothing after it"));

    setPlainValue (processor, ParameterIds::pattern, 3.0f); // D is shown
    processor.patterns.setStep (3, 11, 0, Flag::trigger, true);
    const auto before = processor.patterns.get (3);
    Window window (processor);
    auto& main = window.main();

    // A kit file is the window's, a MIDI file the view's.
    const auto onGrid = window.grid().getBounds().getCentre() + window.view().getPosition();
    EXPECT_EQ (dropTargetAt (main, onGrid, { "/tmp/kit.vlp" }), dynamic_cast<juce::FileDragAndDropTarget*> (&main));
    auto* target = dropTargetAt (main, onGrid, { file.getFullPathName() });
    ASSERT_EQ (target, dynamic_cast<juce::FileDragAndDropTarget*> (&window.view()));

    target->filesDropped ({ "/tmp/kit.vlp", file.getFullPathName() }, onGrid.x, onGrid.y);
    window.tick();
    EXPECT_EQ (processor.patterns.get (3), groove);
    EXPECT_EQ (window.view().getMidiImport().getLastMessage(), "");
    EXPECT_EQ (shownBox(), nullptr) << "nothing to say";
    EXPECT_EQ (step (3, 6, 14), "TF");

    processor.undoManager.undo();
    EXPECT_EQ (processor.patterns.get (3), before) << "one step undoes the import";
    processor.undoManager.redo();
    EXPECT_EQ (processor.patterns.get (3), groove);

    // A broken file: a message in a box, the pattern as it was, nothing to undo.
    const auto undoable = processor.undoManager.getNumActionsInCurrentTransaction() + processor.undoManager.canUndo();
    target->filesDropped ({ garbage.getFullPathName() }, onGrid.x, onGrid.y);
    EXPECT_EQ (processor.patterns.get (3), groove);
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction() + processor.undoManager.canUndo(), undoable);
    runPendingMessages();
    auto* box = shownBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getName().contains ("broken.mid"));
    EXPECT_EQ (window.view().getMidiImport().getLastMessage(), "The file is not a standard MIDI file.");
    box->exitModalState (0);
    runPendingMessages();

    // The EDIT menu offers the same through a file chooser.
    auto offered = false;
    const auto menu = window.view().createEditMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        offered = offered || (it.getItem().text == "IMPORT MIDI..." && it.getItem().isEnabled);
    EXPECT_TRUE (offered);
    folder.deleteRecursively();
}
