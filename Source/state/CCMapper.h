#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace velmorin
{
// MIDI controller to parameter assignments. The map is a ValueTree of type
// "Velmorin_MIDI_MAP" with one child per parameter (type = parameter ID, property
// "cc" = controller), edited on the message thread. The audio thread reads a
// flat copy of it that the message thread republishes after every change; it
// never locks, allocates or waits.
class CCMapper
{
public:
    explicit CCMapper (juce::AudioProcessorValueTreeState& parameters);

    // Audio thread: remembers the last controller and applies this block's last
    // value of every mapped controller, in ascending controller order.
    void processMidi (const juce::MidiBuffer& midi);

    // Audio thread: sets every parameter mapped to the controller to value / 127.
    void applyControllerValue (int controller, int value);

    // Message thread. Assigning before any controller arrived stores -1.
    void assignLastCC (const juce::String& parameterId);
    void removeAssignment (const juce::String& parameterId);
    void clearAll();
    bool loadFromXml (const juce::XmlElement& xml);
    std::unique_ptr<juce::XmlElement> createXml() const { return map.createXml(); }
    int getAssignedController (const juce::String& parameterId) const;

    std::atomic<int> lastCC { -1 };

    static constexpr const char* mapType = "Velmorin_MIDI_MAP";

private:
    struct Assignment
    {
        int controller = -1;
        juce::RangedAudioParameter* parameter = nullptr;
    };

    // At most one assignment per parameter, so a fixed array holds any map.
    struct Snapshot
    {
        std::array<Assignment, 1024> assignments {};
        int numAssignments = 0;
    };

    void publish();

    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree map { mapType };

    // Two snapshots: the audio thread reads `published` and announces it in
    // `reading`; the message thread only rewrites the one not being read.
    std::array<Snapshot, 2> snapshots;
    std::atomic<int> published { 0 };
    std::atomic<int> reading { -1 };
};
} // namespace velmorin
