// Choke groups: a hit that sounds ends every sounding hit of the parts in its
// part's group, its own part included, with a short fade from its own sample.
// Everything outside the group plays to the bit as without groups.

#include "OfflineRenderer.h"
#include "TestHelpers.h"
#include "engine/VelmorinSynthSound.h"
#include "engine/VelmorinSynthesiser.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int openHat = 10, closedHat = 6, kick = 0, tom = 2; // parts
constexpr int chokeSamples = 240;                             // 5 ms at 48 kHz
constexpr int noteOf (int part) { return 48 + part; }

struct Hit
{
    int sample, note;
};

// A seeded synthesiser of `numVoices` voices whose parts ring for a second
// (the closed hat for 50 ms), every hit a little different, with the given
// choke groups, rendering hits in blocks of blockSize; gives the twelve part
// channels.
juce::AudioBuffer<float> render (const std::vector<Hit>& hits, const std::array<int, numParts>& groups, int blockSize,
                                 int numVoices = 16, float closedHatTrigger = 1.0f, int numSamples = 24000)
{
    std::array<std::atomic<float>, numParts> groupValues;
    VelmorinSynthesiser::ChokeGroupValues pointers {};
    for (size_t part = 0; part < numParts; ++part)
    {
        groupValues[part] = (float) groups[part];
        pointers[part] = &groupValues[part];
    }

    PartEngineSettings settings[numParts];
    for (int part = 0; part < numParts; ++part)
    {
        settings[part].releaseMs = 1000.0f;
        settings[part].carrierFreq = 300.0f + 150.0f * (float) part;
        settings[part].fmDepth = 0.3f;
        settings[part].cutoffRange = { 0.5f, false };
        settings[part].velocityRandomAmount = 0.5f;
    }
    settings[openHat].cutoff = 6000.0f;
    settings[openHat].resonance = 0.5f;
    settings[closedHat].releaseMs = 50.0f;
    settings[closedHat].triggerProbability = closedHatTrigger;

    VelmorinSynthesiser synth (pointers);
    for (int i = 0; i < 16; ++i)
    {
        auto* voice = new VelmorinSynthVoice();
        voice->setRandomSeed (700 + i);
        voice->setEngineSettings (settings);
        voice->setAvailable (i < numVoices);
        synth.addVoice (voice);
    }
    synth.addSound (new VelmorinSynthSound());
    synth.setCurrentPlaybackSampleRate (rate);

    juce::AudioBuffer<float> out (numParts, numSamples);
    out.clear();
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - start);
        juce::MidiBuffer midi;
        for (const auto& hit : hits)
        {
            // A pad's hit, as the processor plays it before a block.
            if (hit.note >= VelmorinSynthVoice::firstPadNote && hit.sample == start)
                synth.noteOn (1, hit.note, 1.0f);
            else if (hit.note < VelmorinSynthVoice::firstPadNote && hit.sample >= start && hit.sample < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, hit.note, 1.0f), hit.sample - start);
        }

        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), numParts, start, n);
        synth.renderNextBlock (block, midi, 0, n);
    }
    return out;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int part, int from = 0,
                  int to = -1)
{
    to = to < 0 ? a.getNumSamples() : to;
    for (int i = from; i < to; ++i)
        if (a.getSample (part, i) != b.getSample (part, i))
            return false;
    return true;
}

// The largest difference between neighbouring samples in [from, to).
float largestStep (const juce::AudioBuffer<float>& audio, int part, int from, int to)
{
    float largest = 0.0f;
    for (int i = from + 1; i < to; ++i)
        largest = std::max (largest, std::abs (audio.getSample (part, i) - audio.getSample (part, i - 1)));
    return largest;
}

std::array<int, numParts> noGroups() { return {}; }

std::array<int, numParts> hatsIn (int group, std::initializer_list<std::pair<int, int>> others = {})
{
    std::array<int, numParts> groups {};
    groups[openHat] = groups[closedHat] = group;
    for (const auto& [part, g] : others)
        groups[(size_t) part] = g;
    return groups;
}
}

TEST (ChokeGroups, AHitEndsItsGroupFromItsOwnSampleAndNothingElse)
{
    // The closed hat lands on a sample inside a block of 37 and of 512; the
    // kick is in no group and the tom in another, both ringing across it.
    constexpr int choke = 4801;
    const std::vector<Hit> hits { { 0, noteOf (openHat) }, { 100, noteOf (kick) }, { 200, noteOf (tom) },
                                  { choke, noteOf (closedHat) } };

    for (const auto blockSize : { 1, 37, 512 })
    {
        SCOPED_TRACE (blockSize);
        const auto plain = render (hits, noGroups(), blockSize);
        const auto choked = render (hits, hatsIn (1, { { tom, 2 } }), blockSize);

        for (const auto part : { kick, tom, closedHat })
            EXPECT_TRUE (sameSamples (choked, plain, part)) << "part " << part;

        // The open hat: as before up to the closed hat's sample, quieter from
        // it on, silent from the fade's last sample on.
        EXPECT_TRUE (sameSamples (choked, plain, openHat, 0, choke));
        EXPECT_NE (choked.getSample (openHat, choke), plain.getSample (openHat, choke));
        for (int i = choke; i < choke + chokeSamples - 1; ++i)
            ASSERT_LE (std::abs (choked.getSample (openHat, i)), std::abs (plain.getSample (openHat, i))) << i;
        EXPECT_NE (choked.getSample (openHat, choke + chokeSamples - 2), 0.0f);
        EXPECT_EQ (choked.getMagnitude (openHat, choke + chokeSamples - 1, choked.getNumSamples() - choke - chokeSamples + 1), 0.0f);
        EXPECT_GT (plain.getMagnitude (openHat, choke + chokeSamples, 4000), 0.1f) << "the open hat rang on";

        // The fade makes no step larger than the ringing hat's own, where a
        // cut to silence would jump by the hat's level.
        const auto fadeStep = largestStep (choked, openHat, choke - 1, choke + chokeSamples);
        const auto ownStep = largestStep (plain, openHat, choke - 1, choke + chokeSamples);
        const auto cutStep = plain.getMagnitude (openHat, choke, chokeSamples);
        EXPECT_LE (fadeStep, ownStep);
        if (blockSize == 512)
            std::cout << "largest step: choke " << fadeStep << ", the hat's own " << ownStep << ", a cut " << cutStep << "\n";
    }
}

TEST (ChokeGroups, OtherPartsPlayTheSameVariationsOnTheSameVoices)
{
    // Four voices for hats, kick and tom every 50 ms: hits keep taking voices
    // that hits before them played, and each voice draws its hits' variations.
    std::vector<Hit> hits;
    for (int i = 0; i < 20; ++i)
        for (const auto part : { openHat, kick, closedHat, tom })
            if ((i + part) % 3 != 0)
                hits.push_back ({ 2400 * i + 150 * part, noteOf (part) });

    const auto plain = render (hits, noGroups(), 128, 4, 1.0f, 50000);
    const auto choked = render (hits, hatsIn (1), 128, 4, 1.0f, 50000);
    EXPECT_TRUE (sameSamples (choked, plain, kick));
    EXPECT_TRUE (sameSamples (choked, plain, tom));
    EXPECT_FALSE (sameSamples (choked, plain, openHat));
}

TEST (ChokeGroups, APartChokesItsOwnRingingHit)
{
    // Hit again, the open hat leaves only its new hit: the two hits without a
    // group, less the first alone.
    constexpr int again = 6000;
    const auto first = render ({ { 0, noteOf (openHat) } }, noGroups(), 512);
    const auto both = render ({ { 0, noteOf (openHat) }, { again, noteOf (openHat) } }, noGroups(), 512);
    const auto choked = render ({ { 0, noteOf (openHat) }, { again, noteOf (openHat) } }, hatsIn (3), 512);

    EXPECT_TRUE (sameSamples (choked, first, openHat, 0, again));
    float largestDifference = 0.0f, firstHit = 0.0f;
    for (int i = again + chokeSamples - 1; i < choked.getNumSamples(); ++i)
    {
        const auto secondHit = both.getSample (openHat, i) - first.getSample (openHat, i);
        largestDifference = std::max (largestDifference, std::abs (choked.getSample (openHat, i) - secondHit));
        firstHit = std::max (firstHit, std::abs (first.getSample (openHat, i)));
    }
    EXPECT_LT (largestDifference, 1.0e-6f) << "only the new hit rings";
    EXPECT_GT (firstHit, 0.1f) << "without a group both ring";
}

TEST (ChokeGroups, OnlyAHitThatSoundsChokes)
{
    // At a trigger probability of 0 a note's hit is skipped; a pad's sounds always.
    constexpr int choke = 3008; // a block's first sample, where pads play
    const auto plain = render ({ { 0, noteOf (openHat) } }, noGroups(), 64);

    const auto skipped = render ({ { 0, noteOf (openHat) }, { choke, noteOf (closedHat) } }, hatsIn (2), 64, 16, 0.0f);
    EXPECT_TRUE (sameSamples (skipped, plain, openHat));

    const auto pad = render ({ { 0, noteOf (openHat) }, { choke, VelmorinSynthVoice::padNote (closedHat) } }, hatsIn (2), 64,
                             16, 0.0f);
    EXPECT_TRUE (sameSamples (pad, plain, openHat, 0, choke));
    EXPECT_EQ (pad.getMagnitude (openHat, choke + chokeSamples - 1, 10000), 0.0f);
}

TEST (ChokeGroups, EveryPolyphonyChokes)
{
    // MONO's one voice is taken from the open hat by the closed hat anyway.
    constexpr int choke = 2000;
    const std::vector<Hit> hits { { 0, noteOf (openHat) }, { 50, noteOf (kick) }, { choke, noteOf (closedHat) } };

    for (const auto voices : { 1, 8, 16 })
    {
        SCOPED_TRACE (voices);
        const auto plain = render (hits, noGroups(), 256, voices);
        const auto choked = render (hits, hatsIn (4), 256, voices);

        EXPECT_TRUE (sameSamples (choked, plain, closedHat));
        EXPECT_TRUE (sameSamples (choked, plain, kick));
        EXPECT_TRUE (sameSamples (choked, plain, openHat, 0, choke));
        EXPECT_EQ (choked.getMagnitude (openHat, choke + chokeSamples - 1, 10000), 0.0f);
    }
}

TEST (ChokeGroups, TheProcessorPlaysTheKitsGroups)
{
    // Through the parameters, the MIDI road and the part's own output.
    const auto openHatLevelAfterTheClosedHat = [] (int group)
    {
        VelmorinAudioProcessor processor;
        resetToDefaults (processor);
        processor.seedRandomGenerators (3);
        setPlainValue (processor, chokeGroupParameterId (openHat), (float) group);
        setPlainValue (processor, chokeGroupParameterId (closedHat), (float) group);
        setPartValue (processor, PartParam::ampEnvRelease, openHat, 1500.0f);

        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, noteOf (openHat), 1.0f), 0.0);
        notes.addEvent (juce::MidiMessage::noteOn (1, noteOf (closedHat), 1.0f), 0.25);
        OfflineRenderSettings settings;
        settings.multiOut = true;
        settings.tailSeconds = 0.5;
        const auto audio = renderOffline (processor, notes, settings);
        return audio.getRMSLevel (2 * openHat, (int) (0.27 * settings.sampleRate), (int) (0.2 * settings.sampleRate));
    };

    const auto ringing = openHatLevelAfterTheClosedHat (0);
    EXPECT_GT (ringing, 0.01f);
    EXPECT_LT (openHatLevelAfterTheClosedHat (1), ringing * 0.001f);
}
