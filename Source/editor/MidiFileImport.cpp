/*
 * Takes a MIDI file into one pattern and reports how it went. The file is parsed first, the
 * pattern is edited only if the parse gave one, and then the parser's message is shown if there is
 * one. Pattern and message are independent, so a successful import can still have something to
 * say.
 */
#include "MidiFileImport.h"

#include "editor/PatternEdit.h"
#include "sequencer/PatternMidiImport.h"

MidiFileImport::MidiFileImport (VelmorinAudioProcessor& processorToUse, juce::Component& parent)
    : processor (processorToUse), boxParent (parent)
{
}

bool MidiFileImport::isMidiFile (const juce::String& path)
{
    return juce::File (path).hasFileExtension ("mid;midi;smf");
}

bool MidiFileImport::importInto (int pattern, const juce::File& file)
{
    const auto result = PatternMidiImport::readFile (file, processor.sequencerSettings());
    // A file that gives the pattern already there adds no undo step, yet the function still
    // returns true.
    if (result.pattern)
        PatternEdit::apply (processor.undoManager, processor.patterns, pattern, *result.pattern, true);

    lastMessage = result.message;
    if (lastMessage.isNotEmpty())
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (result.pattern ? juce::MessageBoxIconType::InfoIcon
                                                                        : juce::MessageBoxIconType::WarningIcon)
                                          .withTitle ("IMPORT MIDI: " + file.getFileName())
                                          .withMessage (lastMessage)
                                          .withButton ("OK")
                                          .withAssociatedComponent (&boxParent),
                                      nullptr);
    return result.pattern.has_value();
}

void MidiFileImport::chooseAndImport (int pattern)
{
    // Held as a member because launchAsync returns at once and the chooser has to outlive this
    // call. Pattern 0 is titled A, pattern 3 is titled D.
    chooser = std::make_unique<juce::FileChooser> ("Import a MIDI file into pattern " + juce::String::charToString ((juce::juce_wchar) ('A' + pattern)),
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.mid;*.midi;*.smf");
    juce::Component::SafePointer<juce::Component> parent (&boxParent);
    // A cancelled dialog yields an empty File and imports nothing. The index is captured by value,
    // so the file goes to the pattern the dialog was opened for.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, parent, pattern] (const juce::FileChooser& chosen)
                          {
                              // The window may have closed meanwhile, and this with it.
                              if (parent != nullptr && chosen.getResult() != juce::File())
                                  importInto (pattern, chosen.getResult());
                          });
}
