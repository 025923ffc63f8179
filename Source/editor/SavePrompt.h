#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Asks for the name a kit or sound is saved under: a text field with SAVE and
// CANCEL (Return and Escape), then, when a preset of that name exists, whether
// to replace it. A name that cannot be used, or a write that fails, keeps the
// prompt open with one line saying why. It lies over the whole window and takes
// its clicks while open; it is a child of the window, so closing the editor
// deletes it with nothing left to run.
class SavePrompt : public juce::Component
{
public:
    struct Subject
    {
        juce::String kind;           // "kit" or "sound"
        juce::String initialName;
        juce::StringArray factoryNames;
        std::function<juce::File (const juce::String& name)> fileFor;
        std::function<juce::Result (const juce::String& name)> save;
    };

    explicit SavePrompt (Subject);

    // Covers `window` and puts the keyboard focus into the name field.
    void showOver (juce::Component& window);

    bool isAskingToReplace() const noexcept { return askingToReplace; }
    juce::TextEditor& getNameField() noexcept { return nameField; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void confirm();
    void cancel();
    void close();
    void write();
    void showNamePage (const juce::String& problem);

    const Subject subject;
    juce::String chosenName;
    bool askingToReplace = false;

    juce::Label heading, message;
    juce::TextEditor nameField;
    juce::TextButton confirmButton, cancelButton { "CANCEL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePrompt)
};
