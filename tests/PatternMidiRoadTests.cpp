// The MIDI file of a pattern that uses every step value, played through the
// MIDI road with the sequencer off, sounds as the sequencer's own render with
// the same seed; and so does a factory chain's file, and its pattern picks
// played into the sequencer.

#include "OfflineRenderer.h"
#include "StateTestHelpers.h"
#include "sequencer/PatternMidiFile.h"

using namespace testing_helpers;

namespace
{
constexpr double bpm = 126.0;
constexpr double quarters = 16.0;

void set (VelmorinAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Kick, snare, hat and a percussion part with chance, every kind of condition,
// velocities, nudges both ways, a roll and rows of 12 and 6 steps.
PatternBank::Pattern everyValue()
{
    using Type = StepCondition::Type;
    PatternBank::Pattern pattern;
    const auto put = [&pattern] (int part, int s, int chance, StepCondition condition, int velocity, int nudge, bool roll = false)
    {
        Step step;
        step.trigger = true;
        step.fill = roll;
        step.values = { (std::uint8_t) chance, condition, (std::uint8_t) velocity, (std::int8_t) nudge };
        pattern.setStep (part, s, step);
    };
    for (int s : { 0, 8 })
        put (0, s, 100, {}, 120, 0);
    put (0, 14, 60, *StepCondition::ratio (2, 2), 70, 6);
    put (1, 4, 100, {}, 110, -2);
    put (1, 12, 100, { Type::notFirst, 1, 1 }, 127, 0);
    put (1, 15, 100, { Type::first, 1, 1 }, 50, -8, true);
    for (int s = 0; s < 12; s += 2)
        put (2, s, 50, {}, 30 + 10 * s, s % 4 == 0 ? 0 : 5);
    pattern.rowLengths[2] = 12;
    put (3, 0, 50, {}, 90, -12);
    put (3, 1, 100, { Type::prev, 1, 1 }, 60, 0);
    put (3, 3, 100, { Type::notPrev, 1, 1 }, 80, 3);
    put (3, 5, 100, { Type::notFill, 1, 1 }, 100, 0);
    put (3, 4, 100, *StepCondition::ratio (1, 4), 127, -4);
    pattern.rowLengths[3] = 6;
    return pattern;
}

// The loudness of each 20 ms of the left channel, a period of the lowest kick:
// the file's ticks (a 24th of a millisecond at this tempo) move a hit by up to
// half a tick, which a shorter window would see as the kick's phase.
std::vector<float> envelopeOf (const juce::AudioBuffer<float>& audio)
{
    constexpr int window = 960;
    std::vector<float> envelope;
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
        envelope.push_back (audio.getRMSLevel (0, start, window));
    return envelope;
}

double correlation (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto n = std::min (a.size(), b.size());
    double meanA = 0.0, meanB = 0.0;
    for (size_t i = 0; i < n; ++i)
        meanA += a[i], meanB += b[i];
    meanA /= (double) n;
    meanB /= (double) n;
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return ab / std::sqrt (aa * bb);
}

juce::AudioBuffer<float> render (juce::int64 seed, bool sequencerPlays)
{
    VelmorinAudioProcessor processor;
    processor.seedRandomGenerators (seed);
    processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (processor.factoryKits.names.indexOf ("Technoid_Kit")));
    processor.patterns.set (0, everyValue());
    set (processor, ParameterIds::pattern, 0.0f);
    set (processor, ParameterIds::swing, 58.0f);

    OfflineRenderSettings settings;
    settings.tailSeconds = 0.5;
    if (sequencerPlays)
    {
        // The renderer's transport plays whole blocks: ending it a little
        // early keeps the next bar's first step out, as the file does.
        set (processor, ParameterIds::sequencerOn, 1.0f);
        settings.transportQuarters = quarters - 0.01;
        settings.transportBpm = bpm;
        return renderOffline (processor, {}, settings);
    }

    set (processor, ParameterIds::sequencerOn, 0.0f);
    auto file = PatternMidiFile::make (everyValue(), processor.sequencerSettings(), bpm, quarters, seed);
    file.convertTimestampTicksToSeconds();
    return renderOffline (processor, *file.getTrack (0), settings);
}
}

struct PatternMidiRoad : PresetFolderTest {};

TEST_F (PatternMidiRoad, TheFileSoundsAsTheSequencerWithTheSameSeed)
{
    std::vector<std::vector<float>> sequencerEnvelopes;
    for (juce::int64 seed : { 4, 1234 })
    {
        const auto sequenced = render (seed, true), fromFile = render (seed, false);
        ASSERT_GT (sequenced.getMagnitude (0, 0, sequenced.getNumSamples()), 1.0e-3f);
        const auto a = envelopeOf (sequenced), b = envelopeOf (fromFile);
        EXPECT_GE (correlation (a, b), 0.99) << "seed " << seed;
        sequencerEnvelopes.push_back (a);
    }
    EXPECT_LT (correlation (sequencerEnvelopes[0], sequencerEnvelopes[1]), 0.95) << "chance is drawn differently for another seed";
}

namespace
{
// A factory kit's chain played by the sequencer, as its file's notes with
// the sequencer off, or as its file's pattern-pick notes alone, on channel
// 16, driving the sequencer with Chain OFF.
enum class SongRoad { sequencer, notes, picks };

juce::AudioBuffer<float> renderSong (const char* songKit, juce::int64 seed, SongRoad road)
{
    VelmorinAudioProcessor processor;
    processor.seedRandomGenerators (seed);
    processor.kits.loadFactoryKit (*processor.factoryKits.getPreset (processor.factoryKits.names.indexOf (songKit)));
    // A file holds notes: the steps' own morphs stay with the instrument.
    for (int p = 0; p < PatternBank::numPatterns; ++p)
    {
        auto pattern = processor.patterns.get (p);
        for (auto& row : pattern.values)
            for (auto& values : row)
                values.morph = StepValues::noMorph;
        processor.patterns.set (p, pattern);
    }
    const auto settings = processor.sequencerSettings();
    const auto songQuarters = PatternMidiFile::chainQuarters (processor.patterns, processor.patterns.chain.get(), settings.rateIndex);
    EXPECT_GE (songQuarters, 64.0);

    OfflineRenderSettings render;
    render.tailSeconds = 0.5;
    render.transportBpm = settings.tempo;
    render.transportQuarters = road == SongRoad::notes ? 0.0 : songQuarters - 0.01;
    set (processor, ParameterIds::sequencerOn, road == SongRoad::notes ? 0.0f : 1.0f);
    set (processor, ParameterIds::chain, road == SongRoad::sequencer ? 1.0f : 0.0f);
    if (road == SongRoad::sequencer)
        return renderOffline (processor, {}, render);

    // Placed at the song's tempo, as a DAW places a file's ticks: the file's
    // tempo in whole microseconds would move the picks after their steps.
    const auto file = PatternMidiFile::makeSong (processor.patterns, settings, settings.tempo, songQuarters, seed, 16);
    juce::MidiMessageSequence events;
    for (const auto* event : *file.getTrack (0))
        if (event->message.getChannel() > 0 && (event->message.getChannel() == 16) == (road == SongRoad::picks))
        {
            auto message = event->message;
            message.setTimeStamp (message.getTimeStamp() * 60.0 / (PatternMidiFile::ticksPerQuarter * settings.tempo));
            events.addEvent (message);
        }
    if (road == SongRoad::picks)
        set (processor, ParameterIds::patternSelect, 16.0f);
    return renderOffline (processor, events, render);
}
}

TEST_F (PatternMidiRoad, TheSongFileSoundsAsTheChainAndItsPicksPlayTheChainAgain)
{
    // Hardcore's chain is 20 bars of one-bar patterns; Glitch's 16 bars hold
    // entries of 12 steps, whose picks fall between bar lines.
    for (juce::int64 seed : { 8, 77 })
    {
        const auto chain = envelopeOf (renderSong ("Hardcore_Kit", seed, SongRoad::sequencer));
        EXPECT_GE (correlation (chain, envelopeOf (renderSong ("Hardcore_Kit", seed, SongRoad::notes))), 0.99) << "seed " << seed;
        const auto glitch = renderSong ("Glitch_Kit", seed, SongRoad::sequencer);
        EXPECT_GE (correlation (envelopeOf (glitch), envelopeOf (renderSong ("Glitch_Kit", seed, SongRoad::picks))), 0.99) << "seed " << seed;
    }
}
