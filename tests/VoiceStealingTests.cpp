/*
 * Checks that the synthesiser picks the same voice to steal as juce::Synthesiser would. A probe
 * puts the question to both implementations on the same voices in the same state, first after
 * short named sequences of notes and then throughout long random ones. Answers are compared only
 * while all voices are active. Nothing is rendered in between, so released notes keep their voices
 * while the states build up.
 */
#include "engine/VelmorinSynthSound.h"
#include "engine/VelmorinSynthVoice.h"
#include "engine/VelmorinSynthesiser.h"

#include <gtest/gtest.h>

namespace
{
// Asks both the allocation-free choice and the framework's own for the voice to steal.
struct StealingProbe : VelmorinSynthesiser
{
    juce::SynthesiserVoice* ours (int note) const { return findVoiceToSteal (getSound (0).get(), 1, note); }
    // The qualified name bypasses the override and runs the framework's own choice. Both calls are
    // const, so asking one doesn't disturb the other.
    juce::SynthesiserVoice* framework (int note) const { return juce::Synthesiser::findVoiceToSteal (getSound (0).get(), 1, note); }

    bool allVoicesBusy() const
    {
        for (auto* voice : voices)
            if (! voice->isVoiceActive())
                return false;
        return true;
    }
};

struct Scenario
{
    const char* name;
    // The order sets the age of the voices, which decides between otherwise equal candidates.
    std::vector<int> notesOn;       // played in this order
    std::vector<int> notesReleased; // then released
    bool sustainBeforeRelease;
};
}

TEST (VoiceStealing, ChoosesTheSameVoiceAsTheFrameworkInNamedCases)
{
    const Scenario scenarios[] = {
        { "same note is reused first",           { 60, 62, 64, 66 }, {},           false },
        { "released note before held ones",      { 60, 62, 64, 66 }, { 62 },       false },
        { "sustained notes count as held",       { 60, 62, 64, 66 }, { 62, 64 },   true  },
        { "lowest and highest are protected",    { 40, 62, 64, 90 }, {},           false },
        { "all released: oldest goes",           { 60, 62, 64, 66 }, { 60, 62, 64, 66 }, false },
        { "one note repeated on every voice",    { 60, 60, 60, 60 }, {},           false },
    };

    for (const auto& scenario : scenarios)
    {
        StealingProbe synth;
        // The synthesiser takes ownership of the voices and sounds added to it.
        for (int i = 0; i < 4; ++i)
            synth.addVoice (new VelmorinSynthVoice());
        synth.addSound (new VelmorinSynthSound());
        synth.setCurrentPlaybackSampleRate (48000.0);

        for (auto note : scenario.notesOn)
            synth.noteOn (1, note, 1.0f);
        // The pedal must go down before the note-offs, or the notes would be released instead of
        // sustained.
        if (scenario.sustainBeforeRelease)
            synth.handleSustainPedal (1, true);
        // Tail-off is allowed, so a released voice stays active and the pool stays full; stopping
        // at once would free it.
        for (auto note : scenario.notesReleased)
            synth.noteOff (1, note, 0.0f, true);

        ASSERT_TRUE (synth.allVoicesBusy()) << scenario.name;
        // The candidates include notes already playing and others below, between and above them.
        for (const auto candidate : { 30, 40, 60, 62, 64, 66, 90, 100 })
            EXPECT_EQ (synth.ours (candidate), synth.framework (candidate)) << scenario.name << ", note " << candidate;
    }
}

TEST (VoiceStealing, ChoosesTheSameVoiceAsTheFrameworkInRandomStates)
{
    juce::Random random (2024);

    // With a single voice the lowest and the highest note are the same one, an edge case for
    // protecting both.
    for (const auto voiceCount : { 1, 3, 8 })
    {
        StealingProbe synth;
        for (int i = 0; i < voiceCount; ++i)
            synth.addVoice (new VelmorinSynthVoice());
        synth.addSound (new VelmorinSynthSound());
        synth.setCurrentPlaybackSampleRate (48000.0);

        int compared = 0;
        for (int step = 0; step < 3000; ++step)
        {
            // Only twelve notes are used, so repeated notes come up often.
            const auto note = 48 + random.nextInt (12);
            // Half of the events are note-ons, which fill the voices and then steal among them.
            switch (random.nextInt (4))
            {
                case 0:
                case 1:  synth.noteOn (1, note, 1.0f); break;
                case 2:  synth.noteOff (1, note, 0.0f, true); break;
                default: synth.handleSustainPedal (1, random.nextBool()); break;
            }

            if (! synth.allVoicesBusy())
                continue;

            const auto candidate = 48 + random.nextInt (12);
            ASSERT_EQ (synth.ours (candidate), synth.framework (candidate)) << "voices " << voiceCount << ", step " << step;
            ++compared;
        }
        // Steps with a free voice are skipped, so this makes sure that enough comparisons took
        // place.
        EXPECT_GT (compared, 1000);
    }
}
