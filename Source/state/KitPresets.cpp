/*
 * Loads, saves and steps through kits while keeping the parameter tree, sound names, kit name,
 * patterns and sounds B in step. Each successful load passes through install, which replaces the
 * tree and then brings the other state into line with it. The callers differ in where the kit name
 * comes from: the tree for a factory kit, the list or the file name for a user kit. Most of this
 * state is held by reference, so a load changes the caller's objects directly.
 */
#include "KitPresets.h"

#include "ExternalXml.h"
#include "KitFile.h"
#include "ParameterLayout.h"
#include "PatternStorage.h"
#include "PresetFolder.h"
#include "SoundsBStorage.h"
#include "Utf8.h"

const juce::Identifier KitPresets::kitNameProperty { "Kit_Name" };

KitPresets::KitPresets (juce::AudioProcessorValueTreeState& parametersToUse, juce::String& kitNameToUse,
                        juce::StringArray& soundNamesToUse, const nvks::FactoryPresetsManager& factoryKitsToUse,
                        PatternBank& patternsToUse, SoundsB& soundsBToUse)
    : parameters (parametersToUse), kitName (kitNameToUse), soundNames (soundNamesToUse), factoryKits (factoryKitsToUse),
      patterns (patternsToUse), soundsB (soundsBToUse)
{
}

juce::String KitPresets::soundNameProperty (int part)
{
    return partPrefix (part) + "_Sound_Name";
}

void KitPresets::readSoundNamesFromTree()
{
    for (int part = 0; part < 12; ++part)
    {
        const auto property = parameters.state.getPropertyPointer (soundNameProperty (part));
        // A tree without the property leaves the earlier name in place.
        if (property != nullptr)
            soundNames.set (part, property->toString());
    }
}

juce::File KitPresets::userKitFile (const juce::String& name)
{
    return PresetFolder::fileNamed (PresetFolder::root(), name + ".vlp");
}

juce::ValueTree KitPresets::currentKit() const
{
    // The names, patterns and sounds B are added to a copy, so the live tree does not gain the
    // extra children.
    auto kit = parameters.copyState();
    for (int part = 0; part < 12; ++part)
        kit.setProperty (soundNameProperty (part), soundNames[part], nullptr);
    kit.appendChild (juce::ValueTree::fromXml (*PatternStorage::toXml (patterns, parameters)), nullptr);
    // No element is added when the storage returns null; install then passes null to the reader in
    // its place.
    if (const auto b = SoundsBStorage::toXml (soundsB.get(), SoundsB::fromParameters (parameters, soundNames)))
        kit.appendChild (juce::ValueTree::fromXml (*b), nullptr);
    return kit;
}

juce::Result KitPresets::saveUserKit (const juce::String& name)
{
    auto kit = currentKit();
    // The name goes into the copy only. The live tree and the current name follow after a
    // successful write, so a failure leaves them as they were.
    kit.setProperty (kitNameProperty, name, nullptr);
    const auto result = KitFile::savePresetFile (kit, userKitFile (name));
    if (result.wasOk())
    {
        for (int part = 0; part < 12; ++part)
            parameters.state.setProperty (soundNameProperty (part), soundNames[part], nullptr);
        setKitName (name);
    }
    return result;
}

void KitPresets::setKitName (const juce::String& name)
{
    kitName = name;
    parameters.state.setProperty (kitNameProperty, kitName, nullptr);
}

void KitPresets::install (const juce::XmlElement& kit)
{
    // Saved as normalised values before the tree is replaced, since the replacement would
    // overwrite them with the kit's values.
    std::array<float, numSequencerParameters> sequencerValues {};
    for (int i = 0; i < numSequencerParameters; ++i)
        sequencerValues[(size_t) i] = parameters.getParameter (ParameterIds::sequencer[i])->getValue();

    // The pattern and sounds B elements are taken out of a copy of the kit, so that they do not
    // end up in the live parameter tree. If the patterns stayed there, currentKit would append a
    // second set and a later load would find the old one first.
    juce::XmlElement sounds (kit);
    const auto takeOut = [&sounds] (const juce::String& tag)
    {
        std::unique_ptr<juce::XmlElement> taken;
        if (auto* element = sounds.getChildByName (tag))
        {
            // Copied first, because removing the child also deletes it.
            taken = std::make_unique<juce::XmlElement> (*element);
            sounds.removeChildElement (element, true);
        }
        return taken;
    };
    const auto kitPatterns = takeOut (PatternStorage::tag);
    const auto kitSoundsB = takeOut (SoundsBStorage::tag);
    KitFile::replaceTree (sounds, parameters);

    // The names must be read before the next line, which builds the fallback for sounds B from the
    // new parameters and the new names.
    readSoundNamesFromTree();
    soundsB.set (SoundsBStorage::read (kitSoundsB.get(), SoundsB::fromParameters (parameters, soundNames), parameters));

    // Puts the sequencer's values back, notifying the host only of those that differ. This has to
    // come before the patterns are read, because that step may write the kit's own sequencer
    // settings, which restoring afterwards would undo.
    for (int i = 0; i < numSequencerParameters; ++i)
        if (auto* parameter = parameters.getParameter (ParameterIds::sequencer[i]); parameter->getValue() != sequencerValues[(size_t) i])
            parameter->setValueNotifyingHost (sequencerValues[(size_t) i]);

    if (kitPatterns != nullptr && loadsPatterns)
        PatternStorage::read (*kitPatterns, patterns, parameters);
}

juce::Result KitPresets::loadKitFile (const juce::File& file)
{
    const auto kit = ExternalXml::parseFile (file);
    if (kit == nullptr)
        return juce::Result::fail (KitFile::invalidFileMessage);

    install (*kit);
    return juce::Result::ok();
}

void KitPresets::loadFactoryKit (const juce::XmlElement& kit)
{
    install (kit);
    // The replaced tree already carries the kit's name, so it is only read back; a kit without one
    // gives an empty name.
    kitName = parameters.state.getProperty (kitNameProperty).toString();
}

void KitPresets::loadUserKit (const juce::StringArray& list, int index)
{
    // A kit that fails to load still takes the list's name, over the unchanged tree.
    (void) loadKitFile (userKitFile (list[index]));
    readSoundNamesFromTree();
    setKitName (list[index]);
}

juce::Result KitPresets::loadKitFileNamedAfterItself (const juce::File& file)
{
    const auto result = loadKitFile (file);
    readSoundNamesFromTree();
    setKitName (file.getFileNameWithoutExtension());
    return result;
}

void KitPresets::selectPreviousKit()
{
    const auto users = PresetFolder::listUserKits();
    // Factory names are looked up first, so a user kit that shares a factory kit's name is treated
    // as the factory kit.
    const auto factoryIndex = factoryKits.names.indexOf (kitName);

    if (factoryIndex >= 0)
        loadFactoryKit (*factoryKits.getPreset (factoryIndex > 0 ? factoryIndex - 1 : factoryKits.size() - 1));
    else if (users.isEmpty())
    {
        if (factoryKits.size() > 0)
            loadFactoryKit (*factoryKits.getPreset (0));
    }
    else
    {
        const auto userIndex = users.indexOf (kitName);
        // Position 0 and a name not found (-1) both go to the last user kit.
        loadUserKit (users, userIndex > 0 ? userIndex - 1 : users.size() - 1);
    }
}

void KitPresets::selectNextKit()
{
    const auto users = PresetFolder::listUserKits();
    const auto factoryIndex = factoryKits.names.indexOf (kitName);

    // With 12 factory kits, index 10 moves to 11 and index 11 wraps to 0.
    if (factoryIndex >= 0)
        loadFactoryKit (*factoryKits.getPreset (factoryIndex < factoryKits.size() - 1 ? factoryIndex + 1 : 0));
    else if (users.isEmpty())
    {
        if (factoryKits.size() > 0)
            loadFactoryKit (*factoryKits.getPreset (0));
    }
    else
    {
        // A name in neither list counts as position 0, so it moves to position 1.
        const auto userIndex = juce::jmax (0, users.indexOf (kitName));
        loadUserKit (users, userIndex < users.size() - 1 ? userIndex + 1 : 0);
    }
}

void KitPresets::kitMenuResult (int id)
{
    if (id >= 1 && id <= factoryKits.size())
        loadFactoryKit (*factoryKits.getPreset (id - 1));
    else if (id > factoryKits.size())
        loadUserKit (PresetFolder::listUserKits(), id - factoryKits.size() - 1);
}

void KitPresets::loadDroppedFiles (const juce::StringArray& paths)
{
    // juce::File expects an absolute path, so anything else is turned away before one is built.
    if (paths.isEmpty() || ! juce::File::isAbsolutePath (paths[0]))
        return;

    // The kit is named after its file, so the name must be text.
    if (! Utf8::isWellFormed (paths[0]))
        return;

    const juce::File file (paths[0]);
    if (file.existsAsFile() && file.hasFileExtension ("vlp"))
        (void) loadKitFileNamedAfterItself (file);
}
