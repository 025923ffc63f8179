#include "SoundPresets.h"

#include "ExternalXml.h"
#include "KitFile.h"
#include "ParameterLayout.h"
#include "PresetFolder.h"

#include <cmath>

namespace
{
const juce::String soundTag { "VELMORIN_SOUND" };

// The sound values in the order they are applied, each followed by its random
// range where it has one.
struct SoundValue { const char* name; bool hasRandomRange; };
const SoundValue soundValues[] = {
    { "Carrier_Freq", true }, { "Modulator_Freq", true }, { "FM_Depth", true }, { "Oscillator_Feedback", true },
    { "Cutoff", true }, { "Resonance", true }, { "Filter_Mode", false }, { "Filter_Mod_Depth", true },
    { "Amp_Env_Attack", true }, { "Amp_Env_Release", true }, { "Amp_Env_Attack_Curve", true },
    { "Amp_Env_Release_Curve", true }, { "Pitch_Env_Release", true }, { "Pitch_Env_Release_Curve", true },
    { "Pitch_Env_Loop", false }, { "Pitch_Env_Depth", true }, { "Level", false }, { "Velocity_Tracking", false },
    { "Drive", false },
};
const char* const tunedModeValues[] = {
    "Tuned_Mode", "Carrier_Note", "Carrier_Note_Prob", "Carrier_Cents", "Modulator_Note", "Modulator_Note_Prob", "Modulator_Cents",
};
}

SoundPresets::SoundPresets (int partIndex, juce::AudioProcessorValueTreeState& parametersToUse,
                            ParameterRandomizer& randomizerToUse, const nvks::FactoryPresetsManager& factorySoundsToUse,
                            juce::StringArray& soundNamesToUse)
    : part (partIndex), parameters (parametersToUse), randomizer (randomizerToUse),
      factorySounds (factorySoundsToUse), soundNames (soundNamesToUse)
{
    if (! PresetFolder::soundsFolder().isDirectory())
        (void) PresetFolder::soundsFolder().createDirectory();

    userSoundNames = listUserSounds();
    random.setSeedRandomly();
}

juce::StringArray SoundPresets::listUserSounds()
{
    return PresetFolder::listNames (PresetFolder::soundsFolder(), ".vlms");
}

void SoundPresets::refreshUserSounds()
{
    if (auto names = listUserSounds(); names.size() != userSoundNames.size())
        userSoundNames = std::move (names);
}

void SoundPresets::writeFromAttribute (const juce::XmlElement& sound, const juce::String& name)
{
    const auto id = partPrefix (part) + "_" + name;
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    // A missing value (or one that is not a finite number) keeps the current one;
    // values outside 0 to 1 are limited by the parameter's range.
    auto value = (double) parameter->getValue();
    if (sound.hasAttribute (name))
    {
        const auto read = sound.getDoubleAttribute (name);
        if (std::isfinite (read))
            value = read;
    }

    randomizer.setParameterNotifying (id, (float) value);
}

void SoundPresets::applySound (const juce::XmlElement* sound)
{
    if (sound == nullptr || ! sound->hasTagName (soundTag))
        return;

    for (const auto& value : soundValues)
    {
        writeFromAttribute (*sound, value.name);
        if (value.hasRandomRange)
            writeFromAttribute (*sound, juce::String (value.name) + "_Prob");
    }

    if (sound->getIntAttribute ("use_tuned_mode") == 1)
        for (const auto* name : tunedModeValues)
            writeFromAttribute (*sound, name);

    // The feedback mode always travels with a change gesture, whatever the host.
    if (auto* mode = parameters.getParameter (partParameterIdString (PartParam::oscillatorFeedbackMode, part)))
    {
        const auto value = sound->getIntAttribute ("use_feed_mode") == 1
                               ? (float) sound->getDoubleAttribute ("oscillator_feedback_mode", mode->getValue())
                               : 0.0f;
        mode->beginChangeGesture();
        mode->setValueNotifyingHost (std::isfinite (value) ? value : mode->getValue());
        mode->endChangeGesture();
    }

    soundNames.set (part, sound->getStringAttribute ("Sound_Name"));
}

void SoundPresets::applyFactorySound (int index)
{
    applySound (factorySounds.getPreset (index));
}

void SoundPresets::loadUserSound (int index)
{
    if (const auto sound = ExternalXml::parseFile (userSoundFile (userSoundNames[index])))
        applySound (sound.get());
}

juce::File SoundPresets::userSoundFile (const juce::String& name)
{
    return PresetFolder::fileNamed (PresetFolder::soundsFolder(), name + ".vlms");
}

void SoundPresets::readIntoAttribute (juce::XmlElement& sound, const juce::String& name) const
{
    if (auto* parameter = parameters.getParameter (partPrefix (part) + "_" + name))
        sound.setAttribute (name, (double) parameter->getValue());
}

juce::Result SoundPresets::saveUserSound (const juce::String& name)
{
    // The attributes in the order the factory sounds store them. Tuned mode and
    // the feedback mode are always carried, so that the sound loads exactly.
    juce::XmlElement sound (soundTag);
    for (const auto& value : soundValues)
    {
        readIntoAttribute (sound, value.name);
        if (value.hasRandomRange)
            readIntoAttribute (sound, juce::String (value.name) + "_Prob");
    }

    sound.setAttribute ("use_tuned_mode", 1);
    for (const auto* value : tunedModeValues)
        readIntoAttribute (sound, value);

    sound.setAttribute ("Sound_Name", name);
    sound.setAttribute ("use_feed_mode", 1);
    readIntoAttribute (sound, "oscillator_feedback_mode");

    (void) PresetFolder::soundsFolder().createDirectory();
    if (! sound.writeTo (userSoundFile (name)))
        return juce::Result::fail (KitFile::writeFailedMessage);

    soundNames.set (part, name);
    userSoundNames = listUserSounds();
    return juce::Result::ok();
}

void SoundPresets::selectPreviousSound()
{
    refreshUserSounds();
    const auto& name = soundNames[part];
    const auto factoryIndex = factorySounds.names.indexOf (name);

    if (factoryIndex >= 0)
        applyFactorySound (factoryIndex > 0 ? factoryIndex - 1 : factorySounds.size() - 1);
    else if (userSoundNames.isEmpty())
        applyFactorySound (0);
    else
    {
        const auto userIndex = userSoundNames.indexOf (name);
        loadUserSound (userIndex > 0 ? userIndex - 1 : userSoundNames.size() - 1);
    }
}

void SoundPresets::selectNextSound()
{
    refreshUserSounds();
    const auto& name = soundNames[part];
    const auto factoryIndex = factorySounds.names.indexOf (name);

    if (factoryIndex >= 0)
        applyFactorySound (factoryIndex < factorySounds.size() - 1 ? factoryIndex + 1 : 0);
    else if (userSoundNames.isEmpty())
        applyFactorySound (0);
    else
    {
        // A name in neither list counts as position 0, so it moves to position 1.
        const auto userIndex = juce::jmax (0, userSoundNames.indexOf (name));
        loadUserSound (userIndex < userSoundNames.size() - 1 ? userIndex + 1 : 0);
    }
}

void SoundPresets::selectRandomSound()
{
    const auto factoryCount = factorySounds.size();
    refreshUserSounds();
    const auto total = factoryCount + userSoundNames.size();
    if (total == 0)
        return;

    const auto pick = random.nextInt (total);
    if (pick < factoryCount)
        applyFactorySound (pick);
    else
        loadUserSound (pick - factoryCount);
}

void SoundPresets::soundMenuResult (int id)
{
    if (id >= 1 && id <= factorySounds.size())
        applyFactorySound (id - 1);
    else if (id > factorySounds.size())
        loadUserSound (id - factorySounds.size() - 1);
}
