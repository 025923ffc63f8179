/*
 * Owns the processor, its editor, the device manager and the player, and ties their lifetimes
 * together. The constructor restores the processor's state, opens a device, attaches the player
 * and only then shows the editor, whose size the window takes. Teardown and reset go the other
 * way: the editor and the audio callback let go of the processor before it is destroyed. Device
 * errors are posted to the message thread and shown in the title until a device plays again.
 */
#include "standalone/StandaloneWindow.h"
#include "standalone/JackAudioDevice.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

namespace
{
juce::String appName() { return JucePlugin_Name; }

juce::Colour background()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}
} // namespace

void StandaloneWindow::Devices::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
    // Added after the framework's types, so the first of those keeps its place as the default.
    types.add (new JackAudioDeviceType());
}

StandaloneWindow::StandaloneWindow (juce::PropertiesFile& settingsToUse, const juce::String& firstStartDevice)
    : juce::DocumentWindow (appName(), background(), DocumentWindow::minimiseButton | DocumentWindow::closeButton),
      settings (settingsToUse)
{
    // The last argument keeps the buttons on the right, which leaves the left end of the title bar
    // to the Options button.
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);
    // Called on the Component base because ResizableWindow has its own version, meant to stop
    // children being added beside the content component.
    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptions(); };

    processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone);
    juce::MemoryBlock state;
    // Only a block that decodes and holds data reaches the processor; otherwise it keeps its
    // defaults. This happens before the player is attached, so no audio is rendered with the state
    // half restored.
    if (state.fromBase64Encoding (settings.getValue ("filterState")) && state.getSize() > 0)
        processor->setStateInformation (state.getData(), (int) state.getSize());

    // Devices may report from their own threads: the window hears of it on its own.
    player.onDeviceError = [safe = juce::Component::SafePointer (this)] (const juce::String& message)
    {
        juce::MessageManager::callAsync ([safe, message]
                                         {
                                             // The window may be gone by the time this runs; the
                                             // pointer is then null and the message is dropped.
                                             if (safe != nullptr)
                                                 safe->showDeviceProblem (message);
                                         });
    };
    devices.addChangeListener (this);
    // An empty identifier subscribes the player to every MIDI input that is enabled, including
    // ones enabled later in the settings.
    devices.addMidiInputDeviceCallback ({}, &player);
    openDevice (firstStartDevice);
    startPlaying();
    showEditor();

    // Where it was, kept on a screen that is still there; centred the first time.
    const auto x = settings.getIntValue ("windowX", -100), y = settings.getIntValue ("windowY", -100);
    // -100 stands for a coordinate that was not saved.
    if (x != -100 && y != -100)
    {
        // Only the position is restored. The size already comes from the editor, so this has to
        // follow showEditor().
        auto bounds = getBounds().withPosition (x, y);
        if (const auto* screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds))
            bounds = bounds.constrainedWithin (screen->userArea);
        setBounds (bounds);
    }
    else
        centreWithSize (getWidth(), getHeight());
}

StandaloneWindow::~StandaloneWindow()
{
    // Saving comes first, while the processor and the device setup still exist. The player is
    // detached from audio and MIDI before the members it uses are destroyed.
    saveState();
    deleteEditor();
    stopPlaying();
    devices.removeMidiInputDeviceCallback ({}, &player);
    devices.removeChangeListener (this);
    devices.closeAudioDevice();
}

void StandaloneWindow::openDevice (const juce::String& firstStartDevice)
{
    const auto saved = settings.getXmlValue ("audioSetup");
    // Asks for no inputs and two outputs. Without a saved setup the preferred device name decides,
    // and `true` allows falling back to a default device when the wanted one cannot be opened.
    devices.initialise (0, 2, saved.get(), true, firstStartDevice);

    // A device of the same name on the capture side would give an instrument
    // without audio inputs idle input ports.
    auto setup = devices.getAudioDeviceSetup();
    if (setup.inputDeviceName.isNotEmpty())
    {
        setup.inputDeviceName = {};
        // `false` keeps this correction from being recorded as a choice the user made.
        devices.setAudioDeviceSetup (setup, false);
    }
}

void StandaloneWindow::startPlaying()
{
    // The processor has to be in place first: adding a callback while a device is running makes
    // the player prepare at once.
    player.setProcessor (processor.get());
    devices.addAudioCallback (&player);
}

void StandaloneWindow::stopPlaying()
{
    // Removing the callback from a running device calls audioDeviceStopped(), which releases the
    // processor and clears the flag that setProcessor() asserts on. Swapping these two lines would
    // trip that assertion and leave the processor unreleased.
    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
}

void StandaloneWindow::showEditor()
{
    editor.reset (processor->createEditorIfNeeded());
    // The window shows the editor without owning it, since `editor` does; `true` resizes the
    // window to fit.
    setContentNonOwned (editor.get(), true);
}

void StandaloneWindow::deleteEditor()
{
    // The window drops its reference first, then the processor is told to forget its active
    // editor, and only then is the editor deleted. Otherwise one of them would keep a dangling
    // pointer.
    clearContentComponent();
    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    editor = nullptr;
}

void StandaloneWindow::saveState()
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    settings.setValue ("filterState", state.toBase64Encoding());
    // There is no XML when no device was explicitly chosen; the earlier setting, if there is one,
    // then stays as it is.
    if (const auto setup = devices.createStateXml())
        settings.setValue ("audioSetup", setup.get());
    settings.setValue ("windowX", getX());
    settings.setValue ("windowY", getY());
    settings.saveIfNeeded();
}

void StandaloneWindow::closeButtonPressed()
{
    // This does not pass through systemRequestedQuit(). The state is saved all the same, because
    // the app's shutdown() destroys the window and the destructor saves.
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    // Follows the height of the title bar: 26 pixels give a button 18 high.
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneWindow::showOptions()
{
    juce::PopupMenu menu;
    menu.addItem ("Audio/MIDI Settings...", [this] { showAudioSettings(); });
    menu.addSeparator();
    menu.addItem ("Save current state...", [this] { saveStateToFile(); });
    menu.addItem ("Load a saved state...", [this] { loadStateFromFile(); });
    menu.addSeparator();
    menu.addItem ("Reset to default state", [this] { resetToDefaultState(); });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton));
}

void StandaloneWindow::showAudioSettings()
{
    // The numbers allow no inputs and exactly two outputs. The flags show MIDI inputs, hide MIDI
    // outputs, list channels as stereo pairs and keep the advanced settings visible.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (devices, 0, 0, 2, 2, true, false, true, false);
    selector->setSize (500, 450);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (selector.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = background();
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void StandaloneWindow::saveStateToFile()
{
    // The chooser is a member because it must outlive this method: launchAsync() returns at once
    // and the callback runs later.
    stateChooser = std::make_unique<juce::FileChooser> ("Save current state", juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*");
    stateChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               [this] (const juce::FileChooser& chooser)
                               {
                                   // A cancelled dialog yields an empty File, and nothing is
                                   // written.
                                   if (chooser.getResult() == juce::File())
                                       return;
                                   juce::MemoryBlock state;
                                   processor->getStateInformation (state);
                                   if (! chooser.getResult().replaceWithData (state.getData(), state.getSize()))
                                       juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst saving",
                                                                               "Couldn't write to the specified file!");
                               });
}

void StandaloneWindow::loadStateFromFile()
{
    stateChooser = std::make_unique<juce::FileChooser> ("Load a saved state", juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*");
    stateChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                               [this] (const juce::FileChooser& chooser)
                               {
                                   // Cancelling leaves the current state untouched.
                                   if (chooser.getResult() == juce::File())
                                       return;
                                   juce::MemoryBlock state;
                                   if (chooser.getResult().loadFileAsData (state))
                                       processor->setStateInformation (state.getData(), (int) state.getSize());
                                   else
                                       juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst loading",
                                                                               "Couldn't read from the specified file!");
                               });
}

void StandaloneWindow::resetToDefaultState()
{
    // The editor and the player both point at the old processor, so both let go before the
    // assignment below destroys it. The device itself stays open.
    deleteEditor();
    stopPlaying();
    settings.removeValue ("filterState");
    processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone);
    startPlaying();
    showEditor();
}

void StandaloneWindow::showDeviceProblem (const juce::String& message)
{
    // Tells changeListenerCallback() that the title has to be put back once a device plays.
    showsDeviceProblem = true;
    setName (appName() + ": " + message + ". Choose a device in Options > Audio/MIDI Settings");
    // The failed device goes, so that choosing it again makes a new one.
    devices.closeAudioDevice();
}

void StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Any device that plays again ends the complaint about the last one.
    if (showsDeviceProblem)
        if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && device->isPlaying())
        {
            // Cleared so that later device changes leave the title alone.
            showsDeviceProblem = false;
            setName (appName());
        }
}
