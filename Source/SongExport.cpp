/*
 * Sets a processor up to play a pattern or chain, renders it offline and writes the result to
 * disk. For the window, ofKit picks the sequence, makeEngine builds a separate processor from the
 * saved state and calls play on it, and write renders that engine and passes the audio to
 * writeFiles. The Sequence and render settings travel along by reference, and play fills in what
 * they leave open.
 */
#include "SongExport.h"

#include "sequencer/PatternMidiFile.h"
#include "state/PresetFolder.h"

#include <vector>

namespace SongExport
{
namespace
{
// The rest of the progress bar, after the render, is the writing.
constexpr double renderShare = 0.9;
constexpr juce::int64 mostPatternBars = 16;

// Takes the value in the parameter's own units and converts it, since the host is notified in the
// range 0 to 1. The id must name an existing parameter.
void setPlainValue (VelmorinAudioProcessor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
} // namespace

juce::Result play (VelmorinAudioProcessor& processor, Sequence& sequence, OfflineRenderSettings& render)
{
    if (sequence.song)
    {
        // From here a song is handled as a chain passed in, and replaces one if both were given.
        // An empty chain fails before the processor is changed.
        sequence.chain = processor.patterns.chain.get();
        if (sequence.chain->size == 0)
            return juce::Result::fail ("the kit has no chain");
    }
    if (sequence.chain)
        processor.patterns.chain.set (*sequence.chain);

    setPlainValue (processor, ParameterIds::sequencerOn, 1.0f);
    setPlainValue (processor, ParameterIds::chain, sequence.chain ? 1.0f : 0.0f);
    // A negative pattern leaves the kit's choice as it is, and so does an unset autoFill below;
    // fill is written either way.
    if (sequence.pattern >= 0)
        setPlainValue (processor, ParameterIds::pattern, (float) sequence.pattern);
    setPlainValue (processor, ParameterIds::fillSwitch, sequence.fill ? 1.0f : 0.0f);
    if (sequence.autoFill)
        setPlainValue (processor, ParameterIds::autoFill, (float) *sequence.autoFill);

    const auto settings = processor.sequencerSettings();
    sequence.bpm = sequence.bpm.value_or (settings.tempo);
    const auto chainQuarters = sequence.chain ? PatternMidiFile::chainQuarters (processor.patterns, *sequence.chain, settings.rateIndex) : 0.0;
    // Lengths are in quarter notes, four to a bar: 8 bars give 32, and the fallback of 16 is four
    // bars. Given bars win over the chain's own length.
    render.transportQuarters = sequence.bars ? 4.0 * *sequence.bars : sequence.chain ? chainQuarters : 16.0;
    render.transportBpm = *sequence.bpm;
    return juce::Result::ok();
}

Sequence ofKit (const VelmorinAudioProcessor& processor, int shownPattern)
{
    Sequence sequence;
    if (processor.patterns.chain.get().size > 0)
    {
        // Bars stay unset, so that play takes the length from the chain.
        sequence.song = true;
        return sequence;
    }
    sequence.pattern = shownPattern;
    const auto cycle = PatternMidiFile::barsUntilRepeat (processor.patterns.get (shownPattern), processor.sequencerSettings().rateIndex);
    // Capped before the narrowing to int, so a very long cycle cannot overflow: 48 bars become 16.
    sequence.bars = (int) juce::jmin (cycle, mostPatternBars);
    return sequence;
}

juce::Array<juce::File> filesFor (const juce::File& output, bool multiOut)
{
    if (! multiOut)
        return { output };

    juce::Array<juce::File> files;
    // The files are in part order, which writeFiles relies on to find each part's channels.
    for (int part = 0; part < numParts; ++part)
        files.add (output.getSiblingFile (output.getFileNameWithoutExtension() + "_" + juce::String (part + 1).paddedLeft ('0', 2)
                                          + "_" + partPrefix (part) + ".wav"));
    return files;
}

juce::Result writeFiles (const juce::AudioBuffer<float>& audio, const juce::File& output, bool multiOut, double sampleRate,
                         const Progress& progress)
{
    const auto files = filesFor (output, multiOut);
    // Owns the temporary files, so every early return below deletes those not yet moved into
    // place.
    std::vector<std::unique_ptr<juce::TemporaryFile>> written;
    for (int i = 0; i < files.size(); ++i)
    {
        // Asked before each file: with twelve files the seventh, i = 6, reports 0.9 + 0.1 * 6 / 12
        // = 0.95.
        if (progress && ! progress (renderShare + (1.0 - renderShare) * i / files.size()))
            return juce::Result::fail ("cancelled");
        auto& temporary = *written.emplace_back (std::make_unique<juce::TemporaryFile> (files[i]));
        // Each part has a stereo pair: i = 3 takes channels 6 and 7, so a multi-out render needs
        // two channels for every part.
        if (auto result = writeWavFile (temporary.getFile(), audio, multiOut ? 2 * i : 0, 2, sampleRate); result.failed())
            return juce::Result::fail ("Could not write " + files[i].getFullPathName());
    }

    // Only complete files reach their names; the temporary ones go with `written`.
    for (int i = 0; i < files.size(); ++i)
        if (! written[(size_t) i]->overwriteTargetFileWithTemporary())
            return juce::Result::fail ("Could not write " + files[i].getFullPathName());
    return juce::Result::ok();
}

std::unique_ptr<VelmorinAudioProcessor> makeEngine (const juce::MemoryBlock& hostState, juce::int64 seed, Sequence& sequence,
                                                    OfflineRenderSettings& render)
{
    auto engine = std::make_unique<VelmorinAudioProcessor>();
    engine->seedRandomGenerators (seed);
    engine->setStateInformation (hostState.getData(), (int) hostState.getSize());
    // The routing, and the chain and tempo that play reads, come from the state, so both steps
    // follow setStateInformation.
    render.multiOut = engine->multiOutState.load();
    // Only a song without a chain fails, which ofKit never gives.
    (void) play (*engine, sequence, render);
    return engine;
}

juce::Result write (VelmorinAudioProcessor& engine, const OfflineRenderSettings& settings, const juce::File& folder,
                    const Progress& progress, juce::Array<juce::File>& written)
{
    // A copy, so that the callback, which refers to locals of this function, never reaches the
    // caller's settings.
    auto render = settings;
    bool cancelled = false;
    // Scales the render to the first nine tenths of the bar, 0.5 becoming 0.45, and remembers a
    // refusal so that it can be told from a finished render.
    if (progress)
        render.shouldContinue = [&progress, &cancelled] (double done) { return ! (cancelled = ! progress (renderShare * done)); };

    const auto audio = renderOffline (engine, {}, render);
    if (cancelled)
        return juce::Result::fail ("cancelled");

    // Characters not allowed in file names are dropped: a kit called "A/B" gives "AB song.wav".
    const auto output = PresetFolder::fileNamed (folder, juce::File::createLegalFileName (engine.kitName + " song.wav"));
    if (auto result = writeFiles (audio, output, render.multiOut, render.sampleRate, progress); result.failed())
        return result;
    // Set only on success; after a failure or a cancel the caller's list is as it was.
    written = filesFor (output, render.multiOut);
    return juce::Result::ok();
}
}
