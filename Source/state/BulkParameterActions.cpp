/*
 * Applies one action to many parameters, either by handing whole groups to the randomiser or by
 * writing normalised values one at a time. Sounds are moved between parts by position: each part
 * has a list of parameter ids, and the same index in two lists is taken to mean the same
 * parameter. The clipboard holds such a list of values and is used only once a copy has filled it.
 */
#include "BulkParameterActions.h"

BulkParameterActions::BulkParameterActions (juce::AudioProcessor& processorToUse,
                                            juce::AudioProcessorValueTreeState& parametersToUse,
                                            ParameterRandomizer& randomizerToUse)
    : processor (processorToUse), parameters (parametersToUse), randomizer (randomizerToUse)
{
}

float BulkParameterActions::normalisedValue (const juce::String& id) const
{
    auto* parameter = parameters.getParameter (id);
    // An unknown id reads as 0.
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void BulkParameterActions::writeEveryPart (PartParam param, float value)
{
    for (int part = 0; part < 12; ++part)
        randomizer.setParameterNotifying (partParameterIdString (param, part), value);
}

void BulkParameterActions::randomizeAllSounds()
{
    for (int part = 0; part < 12; ++part)
        randomizer.randomizeGroup (part);
}

void BulkParameterActions::randomizeTriggerProbabilities()
{
    // Groups 0 to 11 are the parts' sounds; the trigger probabilities are the group after them.
    randomizer.randomizeGroup (12);
}

void BulkParameterActions::copySound (int part)
{
    const auto& ids = SoundParameters::partParameterIds()[(size_t) part];
    for (int i = 0; i < SoundParameters::count; ++i)
        soundClipboard[(size_t) i] = normalisedValue (ids[i]);

    soundClipboardValid = true;
}

void BulkParameterActions::pasteSound (int part)
{
    // Pasting before the first copy does nothing, rather than writing the clipboard's initial
    // zeros.
    if (! soundClipboardValid)
        return;

    const auto& ids = SoundParameters::partParameterIds()[(size_t) part];
    for (int i = 0; i < SoundParameters::count; ++i)
        randomizer.setParameterNotifying (ids[i], soundClipboard[(size_t) i]);
}

void BulkParameterActions::cloneSelectedSoundToAll (int part)
{
    const auto& source = SoundParameters::partParameterIds()[(size_t) part];

    for (int target = 0; target < 12; ++target)
    {
        // The source is skipped, so its values stay put while the others read them.
        if (target == part)
            continue;

        const auto& ids = SoundParameters::partParameterIds()[(size_t) target];
        // Values are read straight from the source part, so a sound copied earlier stays on the
        // clipboard.
        for (int i = 0; i < SoundParameters::count; ++i)
            randomizer.setParameterNotifying (ids[i], normalisedValue (source[i]));
    }
}

void BulkParameterActions::clearTriggerProbabilities()
{
    // 1.0 is the top of the normalised range, so clearing sets the probability to its maximum
    // instead of zero.
    writeEveryPart (PartParam::triggerProbability, 1.0f);
}

void BulkParameterActions::clearRandomRanges (int part)
{
    // 0.5 is the centre of a random range: no variation.
    const auto& ids = SoundParameters::partParameterIds()[(size_t) part];
    for (const auto index : SoundParameters::clearableRandomRanges)
        randomizer.setParameterNotifying (ids[index], 0.5f);
}

void BulkParameterActions::clearAllRandomRanges()
{
    for (int part = 0; part < 12; ++part)
        clearRandomRanges (part);
}

void BulkParameterActions::initializeParameters()
{
    // Covers the processor's whole parameter list, not just the sounds. getDefaultValue() is
    // already normalised; parameters without an id are passed over.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            randomizer.setParameterNotifying (withId->paramID, parameter->getDefaultValue());
}

void BulkParameterActions::unmuteAll()
{
    writeEveryPart (PartParam::mute, 0.0f);
}

void BulkParameterActions::unsoloAll()
{
    writeEveryPart (PartParam::solo, 0.0f);
}
