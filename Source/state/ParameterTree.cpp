/*
 * Installs a new parameter state, then fills in missing values; the order matters because the
 * values written are those the parameters hold after the replacement.
 */
#include "ParameterTree.h"

namespace ParameterTree
{
void replace (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree)
{
    parameters.replaceState (tree);

    static const juce::Identifier id ("id"), value ("value");
    for (auto child : parameters.state)
        if (! child.hasProperty (value))
            if (auto* parameter = parameters.getParameter (child.getProperty (id).toString()))
                child.setProperty (value, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
}
}
