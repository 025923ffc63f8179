/*
 * Writes random values to fixed groups of parameters, which the constructor collects by ID. Both
 * randomising methods draw from one generator in group order and pass each result to
 * setParameterNotifying, so the same seed and starting values give the same outcome.
 */
#include "ParameterRandomizer.h"

#include "ParameterLayout.h"

ParameterRandomizer::ParameterRandomizer (juce::AudioProcessorValueTreeState& parametersToUse, bool skipGestures)
    : skipChangeGestures (skipGestures), parameters (parametersToUse)
{
    const auto randomisable = randomisablePartParameters();

    for (int part = 0; part < 12; ++part)
    {
        for (const auto param : randomisable)
            groups[(size_t) part].add (partParameterIdString (param, part));

        groups[12].add (partParameterIdString (PartParam::triggerProbability, part));
    }

    random.setSeedRandomly();
}

void ParameterRandomizer::setParameterNotifying (const juce::String& id, float normalisedValue)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    if (! skipChangeGestures)
        parameter->beginChangeGesture();

    parameter->setValueNotifyingHost (normalisedValue);

    if (! skipChangeGestures)
        parameter->endChangeGesture();
}

void ParameterRandomizer::randomizeGroup (int group)
{
    for (const auto& id : groups[(size_t) group])
        setParameterNotifying (id, random.nextFloat());
}

void ParameterRandomizer::randomizeGroupByAmount (int group, float amount)
{
    for (const auto& id : groups[(size_t) group])
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto value = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

        const auto upward = random.nextBool();
        const auto step = random.nextFloat();
        // Works in the parameter's real units. With a range of 0 to 100, a value of 40, amount 0.5
        // and step 0.5, upward gives 40 + 60 * 0.25 = 55 and downward 40 - 40 * 0.25 = 30. An
        // amount within 0 to 1 keeps the result inside the range.
        const auto moved = upward ? value + (range.end - value) * amount * step
                                  : value - (value - range.start) * amount * step;

        setParameterNotifying (id, range.convertTo0to1 (moved));
    }
}
