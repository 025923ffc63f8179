/*
 * Writes the MIDI and WAV files that a drag hands to other programs, from the processor's present
 * patterns, settings and sounds. Each writer builds a name from the kit or the sound and gets its
 * path from fileNamed, which makes the folder first; then it renders and writes. A folder or file
 * that cannot be written comes back as a non-file, which the caller has to test for.
 */
#include "DraggedFiles.h"

#include "KitExport.h"
#include "sequencer/PatternMidiFile.h"

namespace DraggedFiles
{
namespace
{
juce::File fileNamed (const juce::String& name)
{
    const auto parent = folder();
    if (! parent.createDirectory())
        return {};
    // Kit and sound names may hold characters such as a slash, which would otherwise be read as
    // part of the path.
    return parent.getChildFile (juce::File::createLegalFileName (name));
}
}

juce::File folder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmorin-drags");
}

juce::File writePattern (const VelmorinAudioProcessor& processor, int pattern)
{
    const auto kit = processor.kitName.isNotEmpty() ? processor.kitName : juce::String ("Kit");
    const auto file = fileNamed (kit + " " + juce::String::charToString ((juce::juce_wchar) ('A' + pattern)) + ".mid");
    const auto shown = processor.patterns.get (pattern);
    const auto settings = processor.sequencerSettings();
    // As the render tool writes it: as many bars as the pattern takes to come
    // round, at most 16, with chance drawn afresh at each drag.
    constexpr juce::int64 mostBars = 16;
    const auto bars = std::min (PatternMidiFile::barsUntilRepeat (shown, settings.rateIndex), mostBars);
    // The length is in quarters, four to a bar, so the most is 64.
    const auto midi = PatternMidiFile::make (shown, settings, processor.getHostTempo().value_or (settings.tempo), 4.0 * (double) bars);
    // The path is tested first, so that write is not called with an empty one.
    if (file == juce::File() || PatternMidiFile::write (midi, file).failed())
        return {};
    return file;
}

juce::File writeSong (const VelmorinAudioProcessor& processor)
{
    const auto kit = processor.kitName.isNotEmpty() ? processor.kitName : juce::String ("Kit");
    const auto file = fileNamed (kit + " song.mid");
    const auto settings = processor.sequencerSettings();
    const auto quarters = PatternMidiFile::chainQuarters (processor.patterns, processor.patterns.chain.get(), settings.rateIndex);
    const auto midi = PatternMidiFile::makeSong (processor.patterns, settings, processor.getHostTempo().value_or (settings.tempo), quarters,
                                                 processor.getRandomSeed());
    // A chain that lasts no quarters gives no file.
    if (file == juce::File() || quarters <= 0.0 || PatternMidiFile::write (midi, file).failed())
        return {};
    return file;
}

juce::File writePartHit (VelmorinAudioProcessor& processor, int part)
{
    const auto name = processor.soundNames[part];
    const auto file = fileNamed ((name.isNotEmpty() ? name : partNoteName (part)) + ".wav");
    if (file == juce::File())
        return {};

    KitExport::Settings settings;
    // Without a seed of the instance's own, each drag draws a new one and the hit may vary.
    settings.seed = processor.getRandomSeed().value_or (juce::Random::getSystemRandom().nextInt64());
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto engine = KitExport::makeEngine (state, settings);
    const auto hit = KitExport::renderHit (*engine, part, VelmorinAudioProcessor::padVelocity, settings.sampleRate);

    // The WAV goes into a temporary file beside the target and replaces it only once complete, so
    // a failed write leaves an earlier file of that name whole.
    juce::TemporaryFile temporary (file);
    if (KitExport::writeWav (temporary.getFile(), hit, settings.sampleRate).failed() || ! temporary.overwriteTargetFileWithTemporary())
        return {};
    return file;
}
}
