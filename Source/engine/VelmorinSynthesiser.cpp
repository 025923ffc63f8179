/*
 * Takes note events, picks the voice for each, and renders the sounding voices in groups that
 * share vector lanes. A morph read from a marker waits in pendingMorph for the next note-on, where
 * the starting voice can read it through noteMorph(). While the framework handles that note-on,
 * findFreeVoice records the voice it picked, so that noteOn can then choke the rest of that hit's
 * group. Rendering gathers the voices whose startBlock returned true and counts on that call
 * having come first.
 */
#include "VelmorinSynthesiser.h"

#include "MorphMarker.h"

void VelmorinSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isSysEx())
    {
        // A system exclusive message that is no marker leaves a waiting morph as it was, and
        // neither kind reaches the framework.
        if (const auto morph = MorphMarker::read (message.getRawData(), message.getRawDataSize()))
            pendingMorph = *morph;
        return;
    }

    juce::Synthesiser::handleMidiEvent (message);
}

void VelmorinSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // Cleared first because the framework asks for a voice only when a sound applies to the note;
    // a pointer left from an earlier note would choke on behalf of the wrong hit.
    lastVoiceGiven = nullptr;
    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
    // Only after the framework's call, since the voice starts inside it. Cleared even if no voice
    // started, so that a morph never passes to a later note.
    pendingMorph = -1.0f;

    // Only a hit that sounds chokes: one its trigger probability skipped does not.
    const auto* hit = static_cast<VelmorinSynthVoice*> (lastVoiceGiven);
    if (hit != nullptr && hit->startedHit())
        if (const auto group = chokeGroupOf (hit->getCurrentPart()); group != 0)
            choke (group, hit);
}

int VelmorinSynthesiser::chokeGroupOf (int part) const noexcept
{
    // Relaxed order is enough, as no other data depends on the value. Rounding makes a float such
    // as 1.9999 group 2 instead of 1.
    const auto* value = chokeGroups[(size_t) part];
    return value != nullptr ? juce::roundToInt (value->load (std::memory_order_relaxed)) : 0;
}

void VelmorinSynthesiser::choke (int group, const VelmorinSynthVoice* hit) noexcept
{
    for (auto* v : voices)
    {
        auto* voice = static_cast<VelmorinSynthVoice*> (v);
        // Compares groups, not parts, so an earlier hit of the same part in another voice is
        // choked too.
        if (voice != hit && voice->isSounding() && chokeGroupOf (voice->getCurrentPart()) == group)
            voice->choke();
    }
}

juce::SynthesiserVoice* VelmorinSynthesiser::findFreeVoice (juce::SynthesiserSound* sound, int midiChannel,
                                                           int midiNoteNumber, bool stealIfNoneAvailable) const
{
    return lastVoiceGiven = juce::Synthesiser::findFreeVoice (sound, midiChannel, midiNoteNumber, stealIfNoneAvailable);
}

void VelmorinSynthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
#if VELMORIN_HAS_AVX512_COPY
    if (useWideLanes)
        return renderVoicesIn (wideLanes, buffer, startSample, numSamples);
#endif
    renderVoicesIn (lanes, buffer, startSample, numSamples);
}

template <typename LaneSet>
void VelmorinSynthesiser::renderVoicesIn (LaneSet& laneSet, juce::AudioBuffer<float>& buffer, int startSample,
                                          int numSamples)
{
    // Sounding voices fill the lanes in the voices' order, so that each sample
    // sums them in that order, as one voice after another would. A voice on
    // its own is faster without the three idle lanes of its block.
    VelmorinSynthVoice* group[laneWidth];
    int groupSize = 0;

    const auto renderGroup = [&]
    {
        if (groupSize == 1)
            group[0]->renderAlone (buffer, startSample, numSamples);
        else
            laneSet.render (group, groupSize, buffer, startSample, numSamples);

        groupSize = 0;
    };

    for (auto* v : voices)
    {
        jassert (dynamic_cast<VelmorinSynthVoice*> (v) != nullptr);
        auto* voice = static_cast<VelmorinSynthVoice*> (v);

        // A voice whose hit has ended takes no lane.
        if (! voice->startBlock())
            continue;

        // Bits gather over several calls until takeOwnChannelsWritten clears them; part 3 sets the
        // value 8.
        if (voice->playsOwnMorph())
            ownChannelsWritten |= 1u << voice->getCurrentPart();

        group[groupSize++] = voice;

        if (groupSize == laneWidth)
            renderGroup();
    }

    // Renders the remainder: 19 sounding voices make a full group of 16 and one of 3, while 17
    // leave one to render alone.
    if (groupSize > 0)
        renderGroup();
}

// The template's body is visible only here, so code that sees just the header needs these
// instantiations to link.
template void VelmorinSynthesiser::renderVoicesIn (VoiceLanes<laneWidth>&, juce::AudioBuffer<float>&, int, int);
#if VELMORIN_HAS_AVX512_COPY
template void VelmorinSynthesiser::renderVoicesIn (VoiceLanes<laneWidth, 8>&, juce::AudioBuffer<float>&, int, int);
#endif

juce::SynthesiserVoice* VelmorinSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                              int, int midiNoteNumber) const
{
    // Same heuristics as the framework: re-use the oldest notes first, and
    // protect the lowest and highest held notes (unless they were released).
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay) || voice->isPlayingButReleased())
            continue;

        const auto note = voice->getCurrentlyPlayingNote();

        if (low == nullptr || note < low->getCurrentlyPlayingNote())
            low = voice;

        if (top == nullptr || note > top->getCurrentlyPlayingNote())
            top = voice;
    }

    if (top == low)
        top = nullptr;

    const auto oldestWhere = [&] (auto&& isCandidate) -> juce::SynthesiserVoice*
    {
        juce::SynthesiserVoice* oldest = nullptr;

        for (auto* voice : voices)
            if (voice->canPlaySound (soundToPlay) && isCandidate (voice)
                && (oldest == nullptr || voice->wasStartedBefore (*oldest)))
                oldest = voice;

        return oldest;
    };

    const auto unprotected = [&] (juce::SynthesiserVoice* v) { return v != low && v != top; };

    // A repeated note takes its own oldest voice, even a protected one.
    if (auto* v = oldestWhere ([&] (auto* candidate) { return candidate->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;

    if (auto* v = oldestWhere ([&] (auto* candidate) { return unprotected (candidate) && candidate->isPlayingButReleased(); }))
        return v;

    // Also admits notes whose key is up but which a pedal still holds.
    if (auto* v = oldestWhere ([&] (auto* candidate) { return unprotected (candidate) && ! candidate->isKeyDown(); }))
        return v;

    if (auto* v = oldestWhere (unprotected))
        return v;

    // Reached when only protected voices remain, and the top one goes first: with 36 and 50 held,
    // a new 40 takes the voice of 50. Null if no voice can play the sound.
    return top != nullptr ? top : low;
}
