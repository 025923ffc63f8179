/*
 * Runs an export on a thread of its own behind a box with a progress bar and a button. kitExport
 * and songExport prepare a Job whose engine is built from a copy of the live state, so the thread
 * does not touch the live processor. showOver starts the thread and a timer; the thread reports
 * through the atomics done and finished, and the timer carries them to the widgets on the message
 * thread. outcome and written are plain members, to be read only once finished is true.
 */
#include "ExportProgress.h"

#include "KitExport.h"
#include "SongExport.h"
#include "editor/PromptBox.h"

#include <memory>

namespace
{
juce::MemoryBlock stateOf (VelmorinAudioProcessor& live)
{
    juce::MemoryBlock state;
    live.getStateInformation (state);
    return state;
}
}

ExportProgress::Job ExportProgress::kitExport (VelmorinAudioProcessor& live, const juce::File& parent)
{
    KitExport::Settings settings;
    settings.seed = juce::Random::getSystemRandom().nextInt64();
    // Shared because a std::function must be copyable: copies of the job hold the same engine, and
    // the last one to go frees it.
    std::shared_ptr<VelmorinAudioProcessor> engine = KitExport::makeEngine (stateOf (live), settings);
    return { "EXPORT KIT AS SAMPLES", "Rendering " + engine->kitName + "...",
             [engine, settings, parent] (const Progress& progress, juce::File& writtenTo)
             { return KitExport::write (*engine, parent, settings, progress, writtenTo); } };
}

ExportProgress::Job ExportProgress::songExport (VelmorinAudioProcessor& live, const juce::File& folder, int shownPattern,
                                                juce::int64 seed)
{
    auto sequence = SongExport::ofKit (live, shownPattern);
    OfflineRenderSettings render;
    std::shared_ptr<VelmorinAudioProcessor> engine = SongExport::makeEngine (stateOf (live), seed, sequence, render);
    // Built here because the job takes along only the finished text, not the sequence.
    const auto what = sequence.chain ? "the chain " + sequence.chain->toText()
                                     : "pattern " + juce::String::charToString ((juce::juce_wchar) ('A' + sequence.pattern));
    return { "EXPORT SONG AS AUDIO", "Rendering " + what + "...",
             [engine, render, folder] (const Progress& progress, juce::File& writtenTo)
             {
                 juce::Array<juce::File> files;
                 auto result = SongExport::write (*engine, render, folder, progress, files);
                 // The one file, or with MULTI the folder its twelve went into.
                 writtenTo = files.size() == 1 ? files.getFirst() : folder;
                 return result;
             } };
}

ExportProgress::ExportProgress (Job exportJob) : juce::Thread ("Velmorin export"), job (std::move (exportJob))
{
    setComponentID ("exportProgress");

    heading.setText (job.heading, juce::dontSendNotification);
    heading.setFont (juce::Font (13.0f));
    message.setComponentID ("exportMessage");
    message.setFont (juce::Font (11.0f));
    // A long path is squeezed to 60 percent of its width before it is cut short.
    message.setMinimumHorizontalScale (0.6f);
    message.setText (job.startMessage, juce::dontSendNotification);
    for (auto* label : { &heading, &message })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*label);
    }

    bar.setPercentageDisplay (false);
    bar.setColour (juce::ProgressBar::foregroundColourId, PromptBox::accent);
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::black);
    addAndMakeVisible (bar);

    button.onClick = [this] { buttonPressed(); };
    addAndMakeVisible (button);
}

// The thread writes to members of this object, so it has to end before they are destroyed. The
// wait is at most ten seconds.
ExportProgress::~ExportProgress()
{
    // The exports ask after each hit or block whether to go on, so the thread
    // stops soon.
    stopThread (10000);
}

void ExportProgress::showOver (juce::Component& window)
{
    window.addAndMakeVisible (this);
    setBounds (window.getLocalBounds());
    toFront (false);
    // Started after the box is in place; from then on the timer looks at the thread's state ten
    // times a second.
    startThread();
    startTimerHz (10);
}

void ExportProgress::run()
{
    outcome = job.run (
        [this] (double progress)
        {
            done = progress;
            // This is how a cancel reaches the export: once the thread is told to exit, the next
            // progress call returns false.
            return ! threadShouldExit();
        },
        written);
    // Storing the atomic last makes the writes to outcome and written visible to the message
    // thread once it sees true.
    finished = true;
}

void ExportProgress::timerCallback()
{
    // The bar reads a plain double on the message thread, so it gets a copy and not the atomic
    // itself.
    shownProgress = done.load();
    if (! finished.load())
        return;

    // What follows is to happen once, not at each tick.
    stopTimer();
    if (outcome.wasOk())
        message.setText ("Exported to " + written.getFullPathName(), juce::dontSendNotification);
    else if (threadShouldExit())
        setVisible (false);
    else
        message.setText (outcome.getErrorMessage(), juce::dontSendNotification);
    button.setButtonText ("CLOSE");
}

void ExportProgress::buttonPressed()
{
    if (finished.load())
        setVisible (false);
    else
    {
        // Only asks the thread to stop and does not wait, so the window stays responsive; the
        // timer deals with the end.
        signalThreadShouldExit();
        message.setText ("Cancelling...", juce::dontSendNotification);
        button.setEnabled (false);
    }
}

void ExportProgress::paint (juce::Graphics& g)
{
    PromptBox::paint (g, getLocalBounds());
}

void ExportProgress::resized()
{
    // Each call cuts its strip off what is left, so the order of the calls is the order on screen.
    // The rows and gaps take 90 pixels from the top before the button gets its 26 at the bottom.
    auto area = PromptBox::area (getLocalBounds()).reduced (16, 12);
    heading.setBounds (area.removeFromTop (22));
    area.removeFromTop (6);
    bar.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    message.setBounds (area.removeFromTop (36));
    button.setBounds (area.removeFromBottom (26).removeFromRight (90));
}
