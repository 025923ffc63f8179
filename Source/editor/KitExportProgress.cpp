/*
 * Exports a kit on a background thread while a box over the window shows the progress and offers
 * to cancel. The constructor prepares settings and engine, and showOver then starts both the
 * thread and a timer that ticks ten times a second. The thread touches no component: it leaves its
 * progress and result in members, and the timer carries them to the bar and the message. A button
 * press before the end asks the thread to stop, and after it hides the box.
 */
#include "KitExportProgress.h"

#include "editor/PromptBox.h"

namespace
{
KitExport::Settings exportSettings()
{
    KitExport::Settings settings;
    settings.seed = juce::Random::getSystemRandom().nextInt64();
    return settings;
}

std::unique_ptr<VelmorinAudioProcessor> engineFor (VelmorinAudioProcessor& live, const KitExport::Settings& settings)
{
    juce::MemoryBlock state;
    live.getStateInformation (state);
    return KitExport::makeEngine (state, settings);
}
}

// Members are initialised in the order of their declaration, so settings, with its one seed,
// exists before the engine is made from it.
KitExportProgress::KitExportProgress (VelmorinAudioProcessor& live, const juce::File& parentFolder)
    : juce::Thread ("Velmorin kit export"), parent (parentFolder), settings (exportSettings()),
      engine (engineFor (live, settings))
{
    setComponentID ("exportProgress");

    heading.setText ("EXPORT KIT AS SAMPLES", juce::dontSendNotification);
    heading.setFont (juce::Font (13.0f));
    message.setComponentID ("exportMessage");
    message.setFont (juce::Font (11.0f));
    message.setMinimumHorizontalScale (0.6f);
    // The engine's name is read before the thread starts; from then on only run uses the engine.
    message.setText ("Rendering " + engine->kitName + "...", juce::dontSendNotification);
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

// The wait has to come before the members go, since run still uses the engine and writes the
// result into them.
KitExportProgress::~KitExportProgress()
{
    // Each step of the export is one hit, so the thread stops soon.
    stopThread (10000);
}

void KitExportProgress::showOver (juce::Component& window)
{
    window.addAndMakeVisible (this);
    setBounds (window.getLocalBounds());
    toFront (false);
    startThread();
    startTimerHz (10);
}

void KitExportProgress::run()
{
    // The callback publishes the progress and carries a stop request into the export by returning
    // false.
    outcome = KitExport::write (*engine, parent, settings,
                                [this] (double progress)
                                {
                                    done = progress;
                                    return ! threadShouldExit();
                                },
                                written);
    // Outcome and written are not atomic, so the timer may read them only once it has seen this
    // flag.
    finished = true;
}

void KitExportProgress::timerCallback()
{
    shownProgress = done.load();
    if (! finished.load())
        return;

    stopTimer();
    // A failure after a stop request hides the box, as the user asked for it; any other failure
    // stays up with its message.
    if (outcome.wasOk())
        message.setText ("Exported to " + written.getFullPathName(), juce::dontSendNotification);
    else if (threadShouldExit())
        setVisible (false);
    else
        message.setText (outcome.getErrorMessage(), juce::dontSendNotification);
    button.setButtonText ("CLOSE");
}

void KitExportProgress::buttonPressed()
{
    if (finished.load())
        setVisible (false);
    else
    {
        // This only raises a flag, which the export meets at its next progress report, so the box
        // stays until the timer sees the end.
        signalThreadShouldExit();
        message.setText ("Cancelling...", juce::dontSendNotification);
        button.setEnabled (false);
    }
}

void KitExportProgress::paint (juce::Graphics& g)
{
    PromptBox::paint (g, getLocalBounds());
}

void KitExportProgress::resized()
{
    // Each removal shrinks the area, so the order of the calls is the order on screen. The rows
    // and gaps take 90 pixels from the top, and the button 26 from the bottom of the rest.
    auto area = PromptBox::area (getLocalBounds()).reduced (16, 12);
    heading.setBounds (area.removeFromTop (22));
    area.removeFromTop (6);
    bar.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    message.setBounds (area.removeFromTop (36));
    button.setBounds (area.removeFromBottom (26).removeFromRight (90));
}
