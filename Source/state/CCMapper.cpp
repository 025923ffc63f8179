/*
 * Lets MIDI controllers move parameters. Edits change the `map` tree, and publish() turns it into
 * a flat snapshot that processMidi() can read without a lock. There are two snapshots: `published`
 * names the current one and `reading` the one in use, so the writer fills the other and waits if
 * it is still being read.
 */
#include "CCMapper.h"

#include <thread>

namespace velmorin
{
namespace
{
constexpr int allNotesOffController = 123;
const juce::Identifier ccProperty { "cc" };
}

CCMapper::CCMapper (juce::AudioProcessorValueTreeState& parametersToUse) : parameters (parametersToUse) {}

void CCMapper::processMidi (const juce::MidiBuffer& midi)
{
    // Keeps one value for each controller, with -1 for none seen. If a block brings 10, 50 and 90
    // for the same controller, only 90 is applied.
    std::array<int, 128> lastValues;
    lastValues.fill (-1);
    bool anyValue = false;

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (! message.isController())
            continue;

        const auto controller = message.getControllerNumber();
        // All-notes-off arrives as a controller message too; skipping it keeps it from becoming
        // the last controller and being assigned.
        if (controller >= 128 || controller == allNotesOffController)
            continue;

        lastCC.store (controller, std::memory_order_relaxed);
        lastValues[(size_t) controller] = message.getControllerValue();
        anyValue = true;
    }

    if (! anyValue)
        return;

    for (int controller = 0; controller < 128; ++controller)
        if (lastValues[(size_t) controller] >= 0)
            applyControllerValue (controller, lastValues[(size_t) controller]);
}

void CCMapper::applyControllerValue (int controller, int value)
{
    // Announce which snapshot is read, then check it is still the published one:
    // the message thread never rewrites a snapshot that is announced.
    int index;
    // If publish() switches from 0 to 1 between the load and the store, the check fails and the
    // loop announces 1 instead.
    do
    {
        index = published.load();
        reading.store (index);
    } while (published.load() != index);

    const auto& snapshot = snapshots[(size_t) index];

    for (int i = 0; i < snapshot.numAssignments; ++i)
    {
        const auto& assignment = snapshot.assignments[(size_t) i];
        // The search goes on after a match, so one controller can move several parameters.
        if (assignment.controller != controller)
            continue;

        assignment.parameter->beginChangeGesture();
        // Maps 0 to 127 onto 0.0 to 1.0; 64 gives about 0.504.
        assignment.parameter->setValueNotifyingHost ((float) value * (1.0f / 127.0f));
        assignment.parameter->endChangeGesture();
    }

    // -1 matches neither snapshot, which lets a waiting publish() continue.
    reading.store (-1);
}

void CCMapper::publish()
{
    const auto target = 1 - published.load();

    // A reader may still be in the snapshot published before the last one; writing now would
    // change it mid-read.
    while (reading.load() == target)
        std::this_thread::yield();

    auto& snapshot = snapshots[(size_t) target];
    snapshot.numAssignments = 0;

    // Children naming no parameter are skipped, as they would be when applied.
    for (const auto& child : map)
    {
        auto* parameter = parameters.getParameter (child.getType().toString());
        // Assignments beyond the snapshot's fixed capacity are left out of it but stay in the map.
        if (parameter == nullptr || snapshot.numAssignments >= (int) snapshot.assignments.size())
            continue;

        snapshot.assignments[(size_t) snapshot.numAssignments++] = { (int) child.getProperty (ccProperty, 0), parameter };
    }

    // Switched last, once the snapshot is complete.
    published.store (target);
}

void CCMapper::assignLastCC (const juce::String& parameterId)
{
    // A parameter has one child, so assigning again replaces its controller.
    map.getOrCreateChildWithName (parameterId, nullptr).setProperty (ccProperty, lastCC.load(), nullptr);
    publish();
}

void CCMapper::removeAssignment (const juce::String& parameterId)
{
    const auto child = map.getChildWithName (parameterId);
    if (! child.isValid())
        return;

    map.removeChild (child, nullptr);
    publish();
}

void CCMapper::clearAll()
{
    map.removeAllChildren (nullptr);
    publish();
}

bool CCMapper::loadFromXml (const juce::XmlElement& xml)
{
    // XML with another tag leaves the current map and snapshot in place.
    if (! xml.hasTagName (mapType))
        return false;

    map = juce::ValueTree::fromXml (xml);
    publish();
    return true;
}

int CCMapper::getAssignedController (const juce::String& parameterId) const
{
    const auto child = map.getChildWithName (parameterId);
    // -1 means unassigned, since 0 is a valid controller number.
    return child.isValid() ? (int) child.getProperty (ccProperty, 0) : -1;
}
} // namespace velmorin
