#include "PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/Lanes.h"
#include "engine/VelmorinSynthSound.h"
#include "engine/VelmorinSynthVoice.h"
#include "state/ExternalXml.h"
#include "state/FactoryContent.h"
#include "state/KitFile.h"
#include "state/ParameterTree.h"
#include "state/PatternStorage.h"
#include "state/PluginState.h"
#include "state/PresetFolder.h"
#include "state/SoundsBStorage.h"

#include <cmath>

namespace
{
constexpr float defaultLevelGain = 0.501187f; // -6 dB
const juce::String playSoundsWhenChosenKey { "playSoundsWhenChosen" };
const juce::String kitsLoadPatternsKey { "kitsLoadPatterns" }, followsChainKey { "followsChain" };
constexpr int initialBufferSize = 512;
constexpr int startupFactoryKit = 5; // "Leftfield_Kit"
constexpr int pendingProgramPollMs = 20;

// <config>/Norvak_Sonics/Velmorin.prefs: beside the presets, where Linux users
// look for a program's settings (the framework would put it in the home folder).
std::unique_ptr<juce::PropertiesFile> makeSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Velmorin";
    options.folderName = "Norvak_Sonics";
    options.filenameSuffix = ".prefs";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    const auto file = PresetFolder::applicationDataFolder()
                          .getChildFile (options.folderName)
                          .getChildFile (options.applicationName + options.filenameSuffix);

    // The framework's parser is not safe on damaged text. A file that is not a
    // properties document holds no size anyway, and the next save replaces it.
    if (file.existsAsFile() && ExternalXml::parseFile (file) == nullptr)
        (void) file.deleteFile();

    return std::make_unique<juce::PropertiesFile> (file, options);
}
}

juce::AudioProcessor::BusesProperties VelmorinAudioProcessor::makeBuses()
{
    auto buses = BusesProperties()
                     .withOutput ("MAIN", juce::AudioChannelSet::stereo(), true);

    // Bus 0 is both the main output and part C's output in multi-out mode.
    for (int part = 1; part < numParts; ++part)
        buses = buses.withOutput (partNoteName (part), juce::AudioChannelSet::stereo(), true);

    for (int spare = numParts; spare < VelmorinAudioProcessor::numOutputBuses; ++spare)
        buses = buses.withOutput ("--", juce::AudioChannelSet::stereo(), false);

    return buses;
}

namespace
{
float decibelsToGainOrZero (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

int voicesForPolyphony (float choice) noexcept
{
    switch (juce::roundToInt (choice))
    {
        case 0:  return 1;
        case 2:  return VelmorinAudioProcessor::maxVoices;
        default: return 8;
    }
}

} // namespace

VelmorinAudioProcessor::VelmorinAudioProcessor()
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, &undoManager, "Velmorin", createParameterLayout())
{
    for (int part = 0; part < numParts; ++part)
    {
        partValuePointers[(size_t) part] = lookUpPartValuePointers (parameters, part);
        for (int i = 0; i < numPartParameters; ++i)
            parameters.addParameterListener (partParameterIdString ((PartParam) i, part), &partChanges[(size_t) part]);
    }

    outputAmplitudeValue = parameters.getRawParameterValue (ParameterIds::outputAmplitude);
    polyphonyValue = parameters.getRawParameterValue (ParameterIds::polyphony);
    morphValue = parameters.getRawParameterValue (ParameterIds::morph);

    // Every voice the polyphony choice can ask for exists from the start; a
    // change of choice switches voices on and off on the audio thread, which
    // must not create or delete them.
    for (auto& voice : voices)
        synth.addVoice (voice = makeVoice());
    updateVoiceCount();
    synth.addSound (new VelmorinSynthSound());

    partBuffer.setSize (partBufferChannels, initialBufferSize);
    outputGainBuffer.setSize (1, initialBufferSize);

    for (int part = 0; part < numParts; ++part)
    {
        levelSmoothers[(size_t) part].setCurrentAndTargetValue (defaultLevelGain);
        panSmoothers[(size_t) part].setCurrentAndTargetValue (0.5f);
        soundNames.add ("Init");
    }
    soundsB.set (SoundsB::fromParameters (parameters, soundNames));

    PresetFolder::createFolders();
    midiKitFiles = PresetFolder::listFileNames (PresetFolder::midiFolder(), ".vlp");

    // The start-up kit comes from the factory table unless the user saved a default.
    registerFactoryContent (factorySounds, factoryKits);
    // The start-up kit brings its patterns whatever the user's choice.
    loadStartupState();
    pendingProgramTimer.startTimer (pendingProgramPollMs);
    settingsFile = makeSettingsFile();
    kits.loadsPatterns = kitsLoadPatterns();
}

void VelmorinAudioProcessor::loadStartupState()
{
    // Either load also reads the kit's sound names; the user default is named
    // after its file, "User_Default", even when it cannot be read.
    if (const auto userDefault = PresetFolder::userDefaultFile(); userDefault.existsAsFile())
        (void) kits.loadKitFileNamedAfterItself (userDefault);
    else if (auto* kit = factoryKits.getPreset (startupFactoryKit))
        kits.loadFactoryKit (*kit);
}

void VelmorinAudioProcessor::saveCurrentStateAsDefault()
{
    // The sound names shown now, not those of the kit loaded last; the kit is
    // named after its file, as it is when a new instance loads it.
    auto kit = kits.currentKit();
    kit.setProperty (KitPresets::kitNameProperty, PresetFolder::userDefaultFile().getFileNameWithoutExtension(), nullptr);
    (void) KitFile::savePresetFile (kit, PresetFolder::userDefaultFile());
}

bool VelmorinAudioProcessor::preference (const juce::String& key) const
{
    return settingsFile == nullptr || settingsFile->getBoolValue (key, true);
}

void VelmorinAudioProcessor::setPreference (const juce::String& key, bool value)
{
    if (settingsFile == nullptr)
        return;
    settingsFile->setValue (key, value);
    (void) settingsFile->saveIfNeeded();
}

bool VelmorinAudioProcessor::playsSoundsWhenChosen() const { return preference (playSoundsWhenChosenKey); }
void VelmorinAudioProcessor::setPlaysSoundsWhenChosen (bool shouldPlay) { setPreference (playSoundsWhenChosenKey, shouldPlay); }
bool VelmorinAudioProcessor::kitsLoadPatterns() const { return preference (kitsLoadPatternsKey); }
bool VelmorinAudioProcessor::followsChain() const { return preference (followsChainKey); }
void VelmorinAudioProcessor::setFollowsChain (bool shouldFollow) { setPreference (followsChainKey, shouldFollow); }

void VelmorinAudioProcessor::setKitsLoadPatterns (bool shouldLoad)
{
    kits.loadsPatterns = shouldLoad;
    setPreference (kitsLoadPatternsKey, shouldLoad);
}

juce::File VelmorinAudioProcessor::fileForProgram (int program) const
{
    if (program < 0 || program > midiKitFiles.size())
        return {};

    // Program n is the (n + 1)-th kit file in natural order.
    return PresetFolder::fileNamed (PresetFolder::midiFolder(), midiKitFiles[program]);
}

void VelmorinAudioProcessor::handleProgramChange (const juce::MidiBuffer& midi) noexcept
{
    int program = -1;
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes >= 2 && (data[0] & 0xf0) == 0xc0)
            program = data[1];
    }

    if (program < 0)
        return;

    // File reading and tree replacement belong to the message thread.
    pendingProgram.store (program, std::memory_order_relaxed);
    pendingProgramLoad.store (true, std::memory_order_release);
}

void VelmorinAudioProcessor::loadPendingProgram()
{
    if (! pendingProgramLoad.exchange (false, std::memory_order_acquire))
        return;

    const auto file = fileForProgram (pendingProgram.load (std::memory_order_relaxed));
    if (file.existsAsFile())
        (void) kits.loadKitFileNamedAfterItself (file);
}

void VelmorinAudioProcessor::setWindowLoadsPrograms (bool windowLoads)
{
    if (windowLoads)
        pendingProgramTimer.stopTimer();
    else
        pendingProgramTimer.startTimer (pendingProgramPollMs);
}

void VelmorinAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    parameters.state.setProperty (KitPresets::kitNameProperty, kitName, nullptr);

    // copyState first flushes every parameter's current value into the tree, so a
    // value the host set just before saving is in the saved state.
    const auto ccMap = ccMapper.createXml();
    const auto patternsElement = PatternStorage::toXml (patterns, parameters);
    const auto tree = parameters.copyState();
    const auto soundsBElement = SoundsBStorage::toXml (soundsB.get(), SoundsB::fromParameters (parameters, soundNames));
    const auto document = PluginState::createDocument (tree, { multiOutState.load(), soundNames, ccMap.get(), kitName,
                                                               patternsElement.get(), soundsBElement.get() });
    if (document != nullptr)
        copyXmlToBinary (*document, destData);
}

void VelmorinAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto document = PluginState::unwrapBlob (data, sizeInBytes);
    if (document == nullptr)
        return;

    auto restored = PluginState::takeApart (*document);

    if (restored.multiOut)
        multiOutState = *restored.multiOut;

    for (int part = 0; part < numParts; ++part)
        if (const auto& name = restored.soundNames[(size_t) part])
            soundNames.set (part, *name);

    if (restored.ccMap != nullptr)
        ccMapper.loadFromXml (*restored.ccMap);

    if (restored.kitName)
        kitName = *restored.kitName;

    ParameterTree::replace (parameters, restored.parameterTree);

    // A state saved before patterns existed has none, and the sequencer off.
    if (restored.patterns != nullptr)
        PatternStorage::read (*restored.patterns, patterns, parameters);
    else
        patterns.clear();

    soundsB.set (SoundsBStorage::read (restored.soundsB.get(), SoundsB::fromParameters (parameters, soundNames), parameters));
}

VelmorinAudioProcessor::~VelmorinAudioProcessor()
{
    for (int part = 0; part < numParts; ++part)
        for (int i = 0; i < numPartParameters; ++i)
            parameters.removeParameterListener (partParameterIdString ((PartParam) i, part), &partChanges[(size_t) part]);

    if (settingsFile != nullptr)
        (void) settingsFile->saveIfNeeded();
}

bool VelmorinAudioProcessor::canAddBus (bool isInput) const
{
    return ! isInput && getBusCount (false) <= numOutputBuses - 1;
}

bool VelmorinAudioProcessor::canRemoveBus (bool isInput) const
{
    return ! isInput && getBusCount (false) >= 2;
}

bool VelmorinAudioProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // The main bus must be stereo; a part bus may be stereo or switched off by
    // the host, in which case that part simply has nowhere to go in multi-out mode.
    if (! layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    if (layout.outputBuses.getReference (0) != juce::AudioChannelSet::stereo())
        return false;

    for (const auto& bus : layout.outputBuses)
        if (bus != juce::AudioChannelSet::stereo() && ! bus.isDisabled())
            return false;

    return true;
}

juce::AudioProcessorEditor* VelmorinAudioProcessor::createEditor()
{
    return new VelmorinAudioProcessorEditor (*this);
}

void VelmorinAudioProcessor::seedRandomGenerators (juce::int64 seed)
{
    voiceSeed = seed;
    seedVoices();
    randomizer.setSeed (seed);
    sequencer.setSeed (seed);
}

void VelmorinAudioProcessor::seedVoices()
{
    if (! voiceSeed)
        return;

    for (size_t i = 0; i < voices.size(); ++i)
        voices[i]->setRandomSeed (*voiceSeed + (juce::int64) i);
}

void VelmorinAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    sequencerRoad.prepare (sampleRate);

    // Hits pressed while nothing played are not played late.
    padHits.discard();

    for (auto* voice : voices)
        voice->resetState();

    const auto capacity = juce::jmax (0, maximumExpectedSamplesPerBlock) + 32;

    if (partBuffer.getNumSamples() != capacity)
        partBuffer.setSize (partBufferChannels, capacity);
    partBuffer.clear();

    if (outputGainBuffer.getNumSamples() != capacity)
        outputGainBuffer.setSize (1, capacity);

    const auto rampSteps = (int) std::floor (sampleRate * smoothingSeconds);
    outputGainSmoother.reset (rampSteps);

    outputHighPass.prepare (sampleRate, getTotalNumOutputChannels());

    for (auto& smoother : levelSmoothers)
        smoother.reset (rampSteps);

    for (auto& smoother : panSmoothers)
        smoother.reset (rampSteps);
}

VelmorinSynthVoice* VelmorinAudioProcessor::makeVoice()
{
    // The voice reads the per-part settings in place; readPartSettings rewrites
    // them at the start of every block, before the synthesiser renders.
    auto* voice = new VelmorinSynthVoice();
    voice->setEngineSettings (partSettings);
    voice->setMorphedParts (morphedParts, synth.noteMorph());
    return voice;
}

void VelmorinAudioProcessor::updateVoiceCount()
{
    const auto wanted = voicesForPolyphony (polyphonyValue->load (std::memory_order_relaxed));

    if (availableVoices.load (std::memory_order_relaxed) == wanted)
        return;

    // Sounding notes are cut; every voice starts again idle, as a new one would.
    for (size_t i = 0; i < voices.size(); ++i)
    {
        voices[i]->cut();
        voices[i]->setAvailable ((int) i < wanted);
    }

    availableVoices.store (wanted, std::memory_order_relaxed);
    seedVoices();
}

float VelmorinAudioProcessor::DecibelsToGain::operator() (float dB) noexcept
{
    if (dB != decibels)
    {
        decibels = dB;
        gain = decibelsToGainOrZero (dB);
    }
    return gain;
}

void VelmorinAudioProcessor::readPartSettings()
{
    // Mostly nothing moved, and a part is read again only when something did.
    const auto morph = morphValue->load (std::memory_order_relaxed) * 0.01f;
    const auto soundsBChange = soundsB.changeCount();
    const auto everyPart = morph != lastMorph || soundsBChange != lastSoundsBChange;
    lastMorph = morph;
    lastSoundsBChange = soundsBChange;

    anySolo = false;
    for (size_t part = 0; part < (size_t) numParts; ++part)
    {
        auto& changed = partChanges[part].changed;
        const auto partChanged = changed.load (std::memory_order_relaxed) && changed.exchange (false, std::memory_order_acquire);
        if (! partChanged && ! everyPart)
        {
            anySolo = anySolo || soloFlags[part];
            continue;
        }

        auto& morphed = morphedParts[part];
        morphed.update (partValuePointers[part].read(), soundsB.read ((int) part), morph);
        partSettings[part] = morphed.settings();

        const auto value = [&morphed] (PartParam p) { return morphed.values()[(size_t) p]; };
        levelSmoothers[part].setTargetValue (levelGains[part] (value (PartParam::level)));
        panSmoothers[part].setTargetValue (value (PartParam::pan) * 0.01f * 0.5f + 0.5f);

        soloFlags[part] = value (PartParam::solo) > 0.5f;
        muteFlags[part] = value (PartParam::mute) > 0.5f;
        anySolo = anySolo || soloFlags[part];
    }
}

// Defined before processBlock: clang gives a function its copies for wider
// vectors only when they come with its first use.
VELMORIN_RENDER_CLONES
float VelmorinAudioProcessor::rootMeanSquare (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0.0f;

    // Four sums side by side, which the compiler keeps in one register.
    double sums[4] {};
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
        for (int k = 0; k < 4; ++k)
            sums[k] += (double) samples[i + k] * (double) samples[i + k];
    for (; i < numSamples; ++i)
        sums[0] += (double) samples[i] * (double) samples[i];

    return (float) std::sqrt (((sums[0] + sums[1]) + (sums[2] + sums[3])) / numSamples);
}

VELMORIN_RENDER_CLONES
void VelmorinAudioProcessor::softClip (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = juce::dsp::FastMathApproximations::tanh (samples[i]);
}

VELMORIN_RENDER_CLONES
void VelmorinAudioProcessor::renderPart (int part, juce::AudioBuffer<float>& buffer, bool toOwnBus, int numSamples)
{
    const auto index = (size_t) part;

    // Hits at a morph of their own, at their own level.
    const float* ownHits = nullptr;
    if ((ownChannelsWritten >> part) & 1)
    {
        ownHits = partBuffer.getReadPointer (numParts + part);
        if (OutputHighPass::isSilent (ownHits, numSamples))
            ownHits = nullptr;
    }

    if (muteFlags[index] || (anySolo && ! soloFlags[index]))
    {
        // Dropped parts keep their smoothers where they are.
        partLevels[index].store (0.0f, std::memory_order_relaxed);
        return;
    }

    auto* samples = partBuffer.getWritePointer (part);

    // A part no voice played in this block only moves its smoothers on.
    if (ownHits == nullptr && OutputHighPass::isSilent (samples, numSamples))
    {
        levelSmoothers[index].skip (numSamples);
        panSmoothers[index].skip (numSamples);
        partLevels[index].store (0.0f, std::memory_order_relaxed);
        return;
    }

    int firstChannel = 0;
    auto numChannels = juce::jmin (2, buffer.getNumChannels());

    if (toOwnBus)
    {
        // A bus the host has switched off has no channels and receives nothing.
        const auto* bus = getBus (false, part);
        const auto busChannels = bus != nullptr ? bus->getNumberOfChannels() : 0;
        firstChannel = busChannels > 0 ? getChannelIndexInProcessBlockBuffer (false, part, 0) : 0;
        numChannels = juce::jlimit (0, juce::jmax (0, buffer.getNumChannels() - firstChannel), busChannels);
    }

    const auto* outputGains = outputGainBuffer.getReadPointer (0);
    // Destination channel 0 takes the left gain, any further channel the right gain.
    auto* left = numChannels > 0 ? buffer.getWritePointer (firstChannel) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (firstChannel + 1) : nullptr;
    for (int c = firstChannel; c < firstChannel + numChannels && c < 64; ++c)
        touchedChannels |= (juce::uint64) 1 << c;

    // Linear balance: the centre leaves both sides at full gain.
    const auto leftGainAt = [] (float pan) { return pan < 0.5f ? 1.0f : 1.0f - 2.0f * (pan - 0.5f); };
    const auto rightGainAt = [] (float pan) { return pan > 0.5f ? 1.0f : 2.0f * pan; };
    auto& levelSmoother = levelSmoothers[index];
    auto& panSmoother = panSmoothers[index];

    if (levelSmoother.isSmoothing() || panSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto levelGain = levelSmoother.getNextValue();
            const auto panPosition = panSmoother.getNextValue();
            const auto x = ownHits != nullptr ? (samples[i] * levelGain + ownHits[i]) * outputGains[i]
                                              : samples[i] * levelGain * outputGains[i];
            samples[i] = x;

            if (left != nullptr)
                left[i] += x * leftGainAt (panPosition);

            if (right != nullptr)
                right[i] += x * rightGainAt (panPosition);
        }
    }
    else
    {
        // Mostly level and pan hold still, and the same sums go several samples at a time.
        const auto levelGain = levelSmoother.getTargetValue();
        const auto leftGain = leftGainAt (panSmoother.getTargetValue());
        const auto rightGain = rightGainAt (panSmoother.getTargetValue());

        if (ownHits != nullptr)
            for (int i = 0; i < numSamples; ++i)
                samples[i] = (samples[i] * levelGain + ownHits[i]) * outputGains[i];
        else
            for (int i = 0; i < numSamples; ++i)
                samples[i] = samples[i] * levelGain * outputGains[i];

        if (left != nullptr)
            for (int i = 0; i < numSamples; ++i)
                left[i] += samples[i] * leftGain;

        if (right != nullptr)
            for (int i = 0; i < numSamples; ++i)
                right[i] += samples[i] * rightGain;
    }

    const auto metersShown = meterViewers.load (std::memory_order_relaxed) > 0;
    partLevels[index].store (metersShown ? rootMeanSquare (samples, numSamples) : 0.0f, std::memory_order_relaxed);
}

void VelmorinAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    updateVoiceCount();
    handleProgramChange (midi);
    ccMapper.processMidi (midi);

    const auto totalOutputChannels = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();
    const auto multiOut = multiOutState.load (std::memory_order_relaxed) && totalOutputChannels != 2;

    readPartSettings();
    padHits.drain ([this] (PadHitQueue::Hit hit)
                   { synth.noteOn (1, VelmorinSynthVoice::padNote (hit.part), (float) hit.velocity / 127.0f); });
    outputGainSmoother.setTargetValue (outputGain (outputAmplitudeValue->load (std::memory_order_relaxed)));

    // A host that breaks its promise about the block size gets a reallocation
    // rather than a write past the end of the buffers.
    if (numSamples > partBuffer.getNumSamples())
    {
        partBuffer.setSize (partBufferChannels, numSamples, false, false, true);
        partBuffer.clear();
        outputGainBuffer.setSize (1, numSamples, false, false, true);
    }

    buffer.clear();
    // The own channels are cleared after use, and mostly unused.
    for (int part = 0; part < numParts; ++part)
        partBuffer.clear (part, 0, numSamples);

    synth.renderNextBlock (partBuffer, sequencerRoad.process (getPlayHead(), midi, numSamples), 0, numSamples);
    ownChannelsWritten = synth.takeOwnChannelsWritten();

    auto* outputGains = outputGainBuffer.getWritePointer (0);
    for (int i = 0; i < numSamples; ++i)
        outputGains[i] = outputGainSmoother.getNextValue();

    touchedChannels = 0;
    for (int part = 0; part < numParts; ++part)
        renderPart (part, buffer, multiOut, numSamples);

    for (int part = 0; part < numParts; ++part)
        if ((ownChannelsWritten >> part) & 1)
            partBuffer.clear (numParts + part, 0, numSamples);

    // The channels that sound go through the high-pass two at a time.
    int waiting = -1;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Silence through a filter at rest stays silence: nothing to do.
        const auto touched = channel >= 64 || (touchedChannels >> channel) & 1;
        if (! touched && outputHighPass.isResting (channel))
            continue;

        softClip (buffer.getWritePointer (channel), numSamples);
        if (waiting < 0)
        {
            waiting = channel;
            continue;
        }
        outputHighPass.process (waiting, buffer.getWritePointer (waiting), channel, buffer.getWritePointer (channel), numSamples);
        waiting = -1;
    }
    if (waiting >= 0)
        outputHighPass.process (waiting, buffer.getWritePointer (waiting), numSamples);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmorinAudioProcessor();
}
