/*
 * Cleans a parsed kit and installs it as the parameter tree, and writes a tree out as a kit file.
 */
#include "KitFile.h"

#include "ChokeGroupValues.h"
#include "ExternalXml.h"
#include "ParameterTree.h"

namespace KitFile
{
void replaceTree (const juce::XmlElement& kit, juce::AudioProcessorValueTreeState& parameters)
{
    // Both clean-up steps edit in place, so they work on a copy and the caller's kit stays intact.
    juce::XmlElement sanitised (kit);
    ExternalXml::removeNonFiniteValues (sanitised);
    ChokeGroupValues::removeMalformed (sanitised);
    ParameterTree::replace (parameters, juce::ValueTree::fromXml (sanitised));
}

juce::Result savePresetFile (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return juce::Result::fail (invalidDataMessage);

    // The folder may have been removed while the plug-in runs.
    (void) file.getParentDirectory().createDirectory();
    return xml->writeTo (file) ? juce::Result::ok() : juce::Result::fail (writeFailedMessage);
}
}
