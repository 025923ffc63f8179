#pragma once

#include "KitExport.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// "EXPORT KIT AS SAMPLES..." as the window runs it. The export's engine is made
// here, on the message thread, from a copy of the instance's state; a thread
// of its own renders and writes while this lies over the window with a
// progress bar and CANCEL, then says where the kit went or why it failed.
// Deleting it (the editor closing) cancels the export and waits for the thread.
class KitExportProgress : public juce::Component, private juce::Thread, private juce::Timer
{
public:
    KitExportProgress (VelmorinAudioProcessor& live, const juce::File& parent);
    ~KitExportProgress() override;

    // Covers `window` and starts the export.
    void showOver (juce::Component& window);

    bool hasFinished() const noexcept { return finished.load(); }
    juce::String getMessage() const { return message.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void run() override;
    void timerCallback() override;
    void buttonPressed();

    const juce::File parent;
    const KitExport::Settings settings;
    std::unique_ptr<VelmorinAudioProcessor> engine;

    // Written by the export's thread; `finished` last, after the outcome.
    std::atomic<double> done { 0.0 };
    std::atomic<bool> finished { false };
    juce::Result outcome { juce::Result::ok() };
    juce::File written;

    double shownProgress = 0.0; // the bar's copy, on the message thread
    juce::ProgressBar bar { shownProgress };
    juce::Label heading, message;
    juce::TextButton button { "CANCEL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitExportProgress)
};
