#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// An export as the window runs it: "EXPORT KIT AS SAMPLES..." or "EXPORT SONG
// AS AUDIO...". The export's engine is made on the message thread, from a copy
// of the instance's state; a thread of its own renders and writes while this
// lies over the window with a progress bar and CANCEL, then says where the
// files went or why they could not be written. Deleting it (the editor
// closing) cancels the export and waits for the thread.
class ExportProgress : public juce::Component, private juce::Thread, private juce::Timer
{
public:
    // Returns false to cancel; `done` goes from 0 to 1.
    using Progress = std::function<bool (double done)>;

    // What runs on the export's thread: on success it names what it wrote,
    // on failure it leaves nothing behind.
    struct Job
    {
        juce::String heading, startMessage;
        std::function<juce::Result (const Progress&, juce::File& written)> run;
    };

    // The kit as samples into "<parent>/<kit name>/", with a fresh seed.
    static Job kitExport (VelmorinAudioProcessor& live, const juce::File& parent);
    // The kit's chain, or the pattern the window shows when the chain is
    // empty, as "<folder>/<kit> song.wav" or one file per part with MULTI.
    static Job songExport (VelmorinAudioProcessor& live, const juce::File& folder, int shownPattern, juce::int64 seed);

    explicit ExportProgress (Job);
    ~ExportProgress() override;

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

    const Job job;

    // Written by the export's thread; `finished` last, after the outcome.
    std::atomic<double> done { 0.0 };
    std::atomic<bool> finished { false };
    juce::Result outcome { juce::Result::ok() };
    juce::File written;

    double shownProgress = 0.0; // the bar's copy, on the message thread
    juce::ProgressBar bar { shownProgress };
    juce::Label heading, message;
    juce::TextButton button { "CANCEL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportProgress)
};
