// The standalone app: the plug-in in a window of its own, playing through ALSA
// or as a JACK client.

#include "standalone/StandaloneWindow.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

namespace
{
// Under a JACK server the sound card's ports belong to the client "system",
// where JACK instruments play by default. JACK clients are listed as devices
// only while a server runs, so without one no device has this name and the
// app starts on the first device type's default (ALSA). A device chosen in
// the app's audio settings, which are saved, takes precedence.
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
        mainWindow = std::make_unique<StandaloneWindow> (*appProperties.getUserSettings(), firstStartDevice);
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
            mainWindow->saveState();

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
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication() { return new VelmorinStandaloneApp(); }
