// The standalone app: the framework's own, except for where it plays until
// the user chooses an audio device.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Under a JACK server the sound card's ports belong to the client "system",
// where JACK instruments play by default. The framework lists JACK clients as
// devices only while a server runs, so without one no device has this name and
// the app starts on the first device type's default (ALSA). A device chosen in
// the app's audio settings, which the framework saves, takes precedence.
const juce::String firstStartDevice { "system" };

class VelmorinStandaloneApp final : public juce::JUCEApplication
{
public:
    VelmorinStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel()
                                    .findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background,
                                                                     appProperties.getUserSettings(),
                                                                     false, firstStartDevice);
        closeUnusedAudioInput();
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // A modal dialog still open gets a moment to close before the app quits.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    // The framework pairs the preferred name with JACK's capture side as well,
    // which would give an instrument without audio inputs idle input ports.
    void closeUnusedAudioInput()
    {
        auto& devices = mainWindow->getDeviceManager();
        auto setup = devices.getAudioDeviceSetup();
        if (setup.inputDeviceName.isEmpty() || mainWindow->getAudioProcessor()->getTotalNumInputChannels() > 0)
            return;

        setup.inputDeviceName = {};
        devices.setAudioDeviceSetup (setup, false);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new VelmorinStandaloneApp(); }
