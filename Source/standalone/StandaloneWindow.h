#pragma once

#include "standalone/StandalonePlayer.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The app's window: the plug-in's editor under a title bar with an Options
// menu (audio and MIDI settings, saving, loading and resetting the state),
// playing through the device the user chose, JACK included. The settings keep
// the chosen device, the plug-in's state and where the window was.
class StandaloneWindow final : public juce::DocumentWindow, private juce::ChangeListener
{
public:
    StandaloneWindow (juce::PropertiesFile& settings, const juce::String& firstStartDevice);
    ~StandaloneWindow() override;

    void saveState();
    void closeButtonPressed() override;
    void resized() override;

private:
    // The framework's device types and the app's own JACK client.
    class Devices final : public juce::AudioDeviceManager
    {
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override;
    };

    void openDevice (const juce::String& firstStartDevice);
    void startPlaying();
    void stopPlaying();
    void showEditor();
    void deleteEditor();
    void showOptions();
    void showAudioSettings();
    void saveStateToFile();
    void loadStateFromFile();
    void resetToDefaultState();
    void showDeviceProblem (const juce::String& message);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::PropertiesFile& settings;
    Devices devices;
    StandalonePlayer player;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::TextButton optionsButton { "Options" };
    std::unique_ptr<juce::FileChooser> stateChooser;
    bool showsDeviceProblem = false;
};
