#include "SavePrompt.h"

#include "editor/PromptBox.h"
#include "state/PresetName.h"

namespace
{
const juce::Colour outlineColour (0xff343434);
const juce::Colour warningColour (0xffe0a040);
}

SavePrompt::SavePrompt (Subject subjectToSave) : subject (std::move (subjectToSave))
{
    setComponentID ("savePrompt");
    setWantsKeyboardFocus (true);

    heading.setJustificationType (juce::Justification::centredLeft);
    heading.setFont (juce::Font (13.0f));
    message.setComponentID ("savePromptMessage");
    message.setJustificationType (juce::Justification::centredLeft);
    message.setFont (juce::Font (11.0f));
    message.setMinimumHorizontalScale (0.7f);
    heading.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (heading);
    addAndMakeVisible (message);

    nameField.setTitle ("Preset Name");
    nameField.setFont (juce::Font (13.0f));
    nameField.setIndents (6, 5);
    nameField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameField.setColour (juce::TextEditor::outlineColourId, outlineColour);
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, PromptBox::accent);
    nameField.setColour (juce::TextEditor::highlightColourId, PromptBox::accent);
    nameField.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    nameField.onReturnKey = [this] { confirm(); };
    nameField.onEscapeKey = [this] { cancel(); };
    addAndMakeVisible (nameField);

    confirmButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);

    nameField.setText (subject.initialName, false);
    showNamePage ({});
}

void SavePrompt::showOver (juce::Component& window)
{
    window.addAndMakeVisible (this);
    setBounds (window.getLocalBounds());
    toFront (false);
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void SavePrompt::paint (juce::Graphics& g)
{
    PromptBox::paint (g, getLocalBounds());
}

void SavePrompt::resized()
{
    auto area = PromptBox::area (getLocalBounds()).reduced (16, 12);
    heading.setBounds (area.removeFromTop (22));
    area.removeFromTop (6);
    if (! askingToReplace)
        nameField.setBounds (area.removeFromTop (28));
    message.setBounds (area.removeFromTop (askingToReplace ? 52 : 24));

    auto buttons = area.removeFromBottom (26);
    cancelButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (10);
    confirmButton.setBounds (buttons.removeFromRight (90));
}

bool SavePrompt::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
        confirm();
    else if (key == juce::KeyPress::escapeKey)
        cancel();

    // Nothing typed here reaches the window behind.
    return true;
}

void SavePrompt::confirm()
{
    if (askingToReplace)
    {
        write();
        return;
    }

    const auto name = nameField.getText().trim();
    if (const auto problem = PresetName::problemWith (name, subject.factoryNames, subject.kind); problem.isNotEmpty())
    {
        showNamePage (problem);
        return;
    }

    chosenName = name;
    if (! subject.fileFor (name).existsAsFile())
    {
        write();
        return;
    }

    askingToReplace = true;
    heading.setText (("REPLACE " + subject.kind).toUpperCase(), juce::dontSendNotification);
    message.setText ("A " + subject.kind + " named \"" + name + "\" exists. Replace it?", juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, juce::Colours::white);
    confirmButton.setButtonText ("REPLACE");
    nameField.setVisible (false);
    resized();
    grabKeyboardFocus();
}

void SavePrompt::write()
{
    const auto result = subject.save (chosenName);
    if (result.wasOk())
        close();
    else
        showNamePage (result.getErrorMessage());
}

void SavePrompt::cancel()
{
    close();
}

void SavePrompt::close()
{
    // The focus goes nowhere rather than to a control behind, which the next
    // Return would press.
    giveAwayKeyboardFocus();
    setVisible (false);
}

void SavePrompt::showNamePage (const juce::String& problem)
{
    const auto wasAskingToReplace = askingToReplace;
    askingToReplace = false;
    heading.setText (("SAVE " + subject.kind + " AS").toUpperCase(), juce::dontSendNotification);
    message.setText (problem, juce::dontSendNotification);
    message.setColour (juce::Label::textColourId, warningColour);
    confirmButton.setButtonText ("SAVE");
    nameField.setVisible (true);
    resized();
    if (wasAskingToReplace)
        nameField.grabKeyboardFocus();
}
