// velmorin-render: renders a standard MIDI file, the built-in demo pattern or
// the sequencer playing one of the kit's patterns through the instrument to
// WAV files, as a host would play it; or writes a pattern as a MIDI file.

#include "DemoPattern.h"
#include "KitExport.h"
#include "OneShotExport.h"
#include "SongExport.h"
#include "sequencer/PatternMidiFile.h"
#include "sequencer/PatternMidiImport.h"
#include "state/KitFile.h"
#include "state/PluginState.h"

#include <cmath>
#include <iostream>
#include <optional>

namespace
{
const char* const usage =
    "usage: velmorin-render [options] [input.mid]\n"
    "Renders a standard MIDI file (or the built-in demo pattern) to a WAV file.\n"
    "  -o, --output FILE   WAV file to write (default: velmorin-demo.wav)\n"
    "  --rate HZ           sample rate, 8000 to 384000 (default: 48000)\n"
    "  --block N           block size in samples, 1 to 8192 (default: 512)\n"
    "  --tail SECONDS      time rendered after the last event, 0 to 60 (default: 2.6)\n"
    "  --multi             one stereo file per part, named after the output file\n"
    "  --oneshots DIR      instead: one file per part and variation, each a single hit\n"
    "                      trimmed to where it falls silent, named by part and sound\n"
    "  --variations N      hits per part for --oneshots, 1 to 100 (default: 1)\n"
    "  --sfz DIR           instead: the kit as samples and an SFZ instrument in\n"
    "                      DIR/<kit name>/ (three velocity layers, four round robins)\n"
    "  --pattern A..L      instead: the sequencer plays this pattern of the kit from its\n"
    "                      start, with the kit's step rate, swing and fills\n"
    "  --chain \"A*4 B C*2\" instead: the sequencer plays this chain of the kit's\n"
    "                      patterns (each a letter and its passes, 1 to 16) from its start\n"
    "  --song              instead: the sequencer plays the kit's own chain\n"
    "  --bars N            bars of 4/4 the pattern plays, 1 to 64 (default: 4, or a\n"
    "                      chain's whole length once; with --midi-out, the bars after\n"
    "                      which every row and every A:B condition start over, at most 16)\n"
    "  --bpm BPM           tempo of the pattern, 40 to 300 (default: the kit's Tempo)\n"
    "  --fill              with --pattern: the Fill switch is on for the whole render\n"
    "  --auto-fill N       with --pattern or a chain: Auto Fill, 2, 4, 8, 16 or entry\n"
    "  --midi-out FILE     with --pattern or a chain: write the hits the sequencer plays\n"
    "                      with this seed as a standard MIDI file (notes 36 to 47)\n"
    "                      instead of rendering them\n"
    "  --select-channel N  with --midi-out and a chain: also a note on channel N, 1 to\n"
    "                      16, at each entry's start that picks its pattern (C3 for A\n"
    "                      up to B3 for L), for an instance whose Pattern Select is N;\n"
    "                      with --import-midi: channel N's notes are such picks, left out\n"
    "  --import-midi FILE  with --pattern: read a standard MIDI file into that pattern\n"
    "                      of the kit first, at the kit's step rate, swing and fill rate\n"
    "  --kit-out FILE      write the kit, with what --import-midi read, as a kit file\n"
    "                      (.vlp); it renders nothing unless -o names a WAV file too\n"
    "  --kit NAME|FILE     start from a factory kit (by name) or a kit file (.vlp)\n"
    "  --kit-b NAME|FILE   then take that kit's sounds (its A) as sounds B\n"
    "  --morph PERCENT     the Morph knob for the whole render, 0 to 100: how far every\n"
    "                      part has gone from its sound A to its sound B (default: 0,\n"
    "                      or the state's)\n"
    "  --morph-to PERCENT  the knob moves block by block, in a straight line from\n"
    "                      --morph (or 0) to this value over the whole render\n"
    "  --state FILE        start from a saved host state\n"
    "  --seed N            seed every random generator: the same seed, MIDI and kit\n"
    "                      give identical files (default: a fresh random seed)\n"
    "  -h, --help          show this text\n";

struct Options
{
    juce::File output { juce::File::getCurrentWorkingDirectory().getChildFile ("velmorin-demo.wav") };
    juce::File midiFile;
    juce::File oneShotFolder;
    juce::File sfzFolder;
    int variations = 1;
    juce::String kit, kitB;
    std::optional<float> morph, morphTo;
    juce::File state;
    std::optional<juce::int64> seed;
    SongExport::Sequence sequence; // --pattern, --chain or --song and how they play
    std::optional<int> selectChannel;
    juce::File midiOut;
    juce::File importMidi, kitOut;
    bool outputNamed = false;
    OfflineRenderSettings render;
};

struct UsageError
{
    juce::String message;
};

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return std::nullopt;
    return trimmed.getDoubleValue();
}

double numberArgument (const juce::StringArray& args, int& i, double lo, double hi)
{
    const auto option = args[i];
    if (i + 1 >= args.size())
        throw UsageError { option + " needs a value" };

    const auto value = parseNumber (args[++i]);
    if (! value || *value < lo || *value > hi)
        throw UsageError { option + " must be a number from " + juce::String (lo) + " to " + juce::String (hi)
                           + ", not \"" + args[i] + "\"" };
    return *value;
}

Options parseArguments (const juce::StringArray& args)
{
    Options options;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "-o" || arg == "--output")
        {
            if (i + 1 >= args.size())
                throw UsageError { arg + " needs a file name" };
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
            options.outputNamed = true;
        }
        else if (arg == "--rate")
            options.render.sampleRate = numberArgument (args, i, 8000.0, 384000.0);
        else if (arg == "--block")
        {
            const auto block = numberArgument (args, i, 1.0, 8192.0);
            if (block != std::floor (block))
                throw UsageError { "--block must be a whole number" };
            options.render.blockSize = (int) block;
        }
        else if (arg == "--tail")
            options.render.tailSeconds = numberArgument (args, i, 0.0, 60.0);
        else if (arg == "--seed")
        {
            const auto seed = numberArgument (args, i, -9.0e15, 9.0e15);
            if (seed != std::floor (seed))
                throw UsageError { "--seed must be a whole number" };
            options.seed = (juce::int64) seed;
        }
        else if (arg == "--pattern")
        {
            const auto letter = i + 1 < args.size() ? args[++i].trim().toUpperCase() : juce::String();
            if (letter.length() != 1 || letter[0] < 'A' || letter[0] > 'L')
                throw UsageError { "--pattern must be a letter from A to L" + (letter.isEmpty() ? juce::String() : ", not \"" + args[i] + "\"") };
            options.sequence.pattern = (int) (letter[0] - 'A');
        }
        else if (arg == "--bars")
        {
            const auto bars = numberArgument (args, i, 1.0, 64.0);
            if (bars != std::floor (bars))
                throw UsageError { "--bars must be a whole number" };
            options.sequence.bars = (int) bars;
        }
        else if (arg == "--bpm")
            options.sequence.bpm = numberArgument (args, i, 40.0, 300.0);
        else if (arg == "--fill")
            options.sequence.fill = true;
        else if (arg == "--chain")
        {
            if (i + 1 >= args.size())
                throw UsageError { "--chain needs a chain, as in \"A*4 B*2 C\"" };
            juce::String error;
            options.sequence.chain = PatternChain::Entries::fromText (args[++i], error);
            if (! options.sequence.chain)
                throw UsageError { "--chain: " + error };
        }
        else if (arg == "--song")
            options.sequence.song = true;
        else if (arg == "--auto-fill")
        {
            static const juce::StringArray choices { "2", "4", "8", "16", "entry" };
            const auto index = i + 1 < args.size() ? choices.indexOf (args[++i].trim().toLowerCase()) : -1;
            if (index < 0)
                throw UsageError { "--auto-fill must be 2, 4, 8, 16 or entry" };
            options.sequence.autoFill = index + 1;
        }
        else if (arg == "--select-channel")
        {
            const auto channel = numberArgument (args, i, 1.0, 16.0);
            if (channel != std::floor (channel))
                throw UsageError { "--select-channel must be a whole number" };
            options.selectChannel = (int) channel;
        }
        else if (arg == "--midi-out")
        {
            if (i + 1 >= args.size())
                throw UsageError { arg + " needs a file name" };
            options.midiOut = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--import-midi" || arg == "--kit-out")
        {
            if (i + 1 >= args.size())
                throw UsageError { arg + " needs a file name" };
            (arg == "--kit-out" ? options.kitOut : options.importMidi) = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--multi")
            options.render.multiOut = true;
        else if (arg == "--sfz")
        {
            if (i + 1 >= args.size())
                throw UsageError { "--sfz needs a folder" };
            options.sfzFolder = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--oneshots")
        {
            if (i + 1 >= args.size())
                throw UsageError { arg + " needs a folder" };
            options.oneShotFolder = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--variations")
        {
            const auto variations = numberArgument (args, i, 1.0, 100.0);
            if (variations != std::floor (variations))
                throw UsageError { "--variations must be a whole number" };
            options.variations = (int) variations;
        }
        else if (arg == "--kit" || arg == "--kit-b" || arg == "--state")
        {
            if (i + 1 >= args.size())
                throw UsageError { arg + " needs a value" };
            if (arg == "--kit")
                options.kit = args[++i];
            else if (arg == "--kit-b")
                options.kitB = args[++i];
            else
                options.state = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        }
        else if (arg == "--morph")
            options.morph = (float) numberArgument (args, i, 0.0, 100.0);
        else if (arg == "--morph-to")
            options.morphTo = (float) numberArgument (args, i, 0.0, 100.0);
        else if (arg.startsWith ("-"))
            throw UsageError { "unknown option " + arg };
        else if (options.midiFile == juce::File())
            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            throw UsageError { "only one MIDI file can be rendered at a time" };
    }

    if (options.oneShotFolder != juce::File() && options.midiFile != juce::File())
        throw UsageError { "--oneshots plays single hits and takes no MIDI file" };
    if (options.sfzFolder != juce::File() && (options.midiFile != juce::File() || options.oneShotFolder != juce::File()))
        throw UsageError { "--sfz exports the kit and takes no MIDI file or --oneshots" };
    const auto chained = options.sequence.chain || options.sequence.song;
    if ((int) (options.sequence.pattern >= 0) + (int) options.sequence.chain.has_value() + (int) options.sequence.song > 1)
        throw UsageError { "--pattern, --chain and --song each choose what the sequencer plays: give one" };
    const auto sequenced = options.sequence.pattern >= 0 || chained;
    if (sequenced && (options.midiFile != juce::File() || options.oneShotFolder != juce::File() || options.sfzFolder != juce::File()))
        throw UsageError { "--pattern, --chain and --song play the sequencer and take no MIDI file, --oneshots or --sfz" };
    if (options.midiOut != juce::File() && ! sequenced)
        throw UsageError { "--midi-out writes a pattern or a chain: name it with --pattern, --chain or --song" };
    if ((options.sequence.fill || options.sequence.autoFill) && ! sequenced)
        throw UsageError { "--fill and --auto-fill play a pattern: name it with --pattern, --chain or --song" };
    if (options.importMidi != juce::File() && options.sequence.pattern < 0)
        throw UsageError { "--import-midi reads into a pattern: name it with --pattern" };
    if (options.selectChannel && (options.midiOut == juce::File() || ! chained) && options.importMidi == juce::File())
        throw UsageError { "--select-channel writes a chain's pattern picks or leaves them out of an import: give it with "
                           "--midi-out and --chain or --song, or with --import-midi" };
    // The SFZ export plays the sounds A; a MIDI file holds notes only.
    if ((options.morph || options.morphTo || options.kitB.isNotEmpty()) && (options.sfzFolder != juce::File() || options.midiOut != juce::File()))
        throw UsageError { "--morph, --morph-to and --kit-b play sounds B, which --sfz and --midi-out do not write" };

    return options;
}

float peakOf (const juce::AudioBuffer<float>& audio, int firstChannel, int numChannels)
{
    float peak = 0.0f;
    for (int c = firstChannel; c < firstChannel + numChannels; ++c)
        peak = juce::jmax (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return peak;
}

juce::String describe (const juce::File& file, const juce::AudioBuffer<float>& audio, int firstChannel, double rate)
{
    const auto peak = peakOf (audio, firstChannel, 2);
    const auto peakText = peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (peak), 2) + " dBFS"
                                      : juce::String ("silent");
    return file.getFullPathName() + ": " + juce::String (audio.getNumSamples() / rate, 2) + " s, peak " + peakText;
}

// A kit named on the command line: a factory kit by its name, else a kit file.
struct NamedKit
{
    const juce::XmlElement* factoryKit = nullptr;
    juce::File file;
};

juce::Result findKit (const VelmorinAudioProcessor& processor, const juce::String& name, NamedKit& kit)
{
    if (const auto index = processor.factoryKits.names.indexOf (name); index >= 0)
    {
        kit.factoryKit = processor.factoryKits.getPreset (index);
        return juce::Result::ok();
    }

    kit.file = juce::File::getCurrentWorkingDirectory().getChildFile (name);
    if (! kit.file.existsAsFile())
        return juce::Result::fail ("no factory kit or kit file named " + name
                                   + " (factory kits: " + processor.factoryKits.names.joinIntoString (", ") + ")");
    return juce::Result::ok();
}

juce::Result failureNaming (const juce::Result& failure, const juce::File& file)
{
    return juce::Result::fail (failure.getErrorMessage() + " (" + file.getFullPathName() + ")");
}

// Installs the starting kit or state, then sounds B and the Morph knob; a
// failure is a one-line error.
juce::Result applyStartingPoint (VelmorinAudioProcessor& processor, const Options& options)
{
    if (options.state != juce::File())
    {
        juce::MemoryBlock blob;
        if (! options.state.loadFileAsData (blob) || PluginState::unwrapBlob (blob.getData(), (int) blob.getSize()) == nullptr)
            return juce::Result::fail ("not a readable Velmorin state: " + options.state.getFullPathName());
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    if (options.kit.isNotEmpty())
    {
        NamedKit kit;
        if (auto result = findKit (processor, options.kit, kit); result.failed())
            return result;
        if (kit.factoryKit != nullptr)
            processor.kits.loadFactoryKit (*kit.factoryKit);
        else if (auto result = processor.kits.loadKitFileNamedAfterItself (kit.file); result.failed())
            return failureNaming (result, kit.file);
    }

    if (options.kitB.isNotEmpty())
    {
        NamedKit kit;
        if (auto result = findKit (processor, options.kitB, kit); result.failed())
            return result;
        if (kit.factoryKit != nullptr)
            processor.soundsBActions.loadKitAsB (*kit.factoryKit);
        else if (auto result = processor.soundsBActions.loadKitFileAsB (kit.file); result.failed())
            return failureNaming (result, kit.file);
    }

    if (options.morph)
    {
        auto* morph = processor.parameters.getParameter (ParameterIds::morph);
        morph->setValueNotifyingHost (morph->convertTo0to1 (*options.morph));
    }
    return juce::Result::ok();
}

// Reads --import-midi into its pattern, then writes --kit-out.
juce::Result importAndWriteKit (VelmorinAudioProcessor& processor, const Options& options)
{
    if (options.importMidi != juce::File())
    {
        auto settings = processor.sequencerSettings();
        settings.selectChannel = options.selectChannel.value_or (settings.selectChannel);
        const auto imported = PatternMidiImport::readFile (options.importMidi, settings);
        if (! imported.pattern)
            return juce::Result::fail (options.importMidi.getFullPathName() + ": " + imported.message);
        processor.patterns.set (options.sequence.pattern, *imported.pattern);
        std::cout << options.importMidi.getFullPathName() << ": pattern " << (char) ('A' + options.sequence.pattern) << ", "
                  << imported.pattern->length << " steps" << (imported.message.isEmpty() ? "" : ". " + imported.message) << "\n";
    }
    if (options.kitOut != juce::File())
    {
        auto kit = processor.kits.currentKit();
        kit.setProperty (KitPresets::kitNameProperty, options.kitOut.getFileNameWithoutExtension(), nullptr);
        if (auto result = KitFile::savePresetFile (kit, options.kitOut); result.failed())
            return juce::Result::fail (result.getErrorMessage() + " (" + options.kitOut.getFullPathName() + ")");
        std::cout << options.kitOut.getFullPathName() << ": kit written\n";
    }
    return juce::Result::ok();
}

// Seeds the processor if asked, installs its starting kit or state and
// imports into it.
bool setUp (VelmorinAudioProcessor& processor, const Options& options)
{
    if (options.seed)
        processor.seedRandomGenerators (*options.seed);

    for (const auto& step : { applyStartingPoint, importAndWriteKit })
        if (auto result = step (processor, options); result.failed())
        {
            std::cerr << "velmorin-render: " << result.getErrorMessage() << "\n";
            return false;
        }
    return true;
}

int exportOneShots (const Options& options)
{
    VelmorinAudioProcessor processor;
    if (! setUp (processor, options))
        return 1;

    OneShotSettings settings;
    settings.sampleRate = options.render.sampleRate;
    settings.blockSize = options.render.blockSize;
    settings.variations = options.variations;

    juce::StringArray files;
    if (auto result = exportOneShots (processor, options.oneShotFolder, settings, files); result.failed())
    {
        std::cerr << "velmorin-render: " << result.getErrorMessage() << "\n";
        return 1;
    }

    for (const auto& file : files)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (file)));
        const auto seconds = reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
        std::cout << file << ": " << juce::String (seconds, 2) << " s\n";
    }
    return 0;
}

int exportSfz (const Options& options)
{
    VelmorinAudioProcessor processor;
    if (! setUp (processor, options))
        return 1;

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    KitExport::Settings settings;
    settings.sampleRate = options.render.sampleRate;
    settings.seed = options.seed ? *options.seed : juce::Random::getSystemRandom().nextInt64();

    juce::File written;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto engine = KitExport::makeEngine (state, settings);
    if (auto result = KitExport::write (*engine, options.sfzFolder, settings, nullptr, written); result.failed())
    {
        std::cerr << "velmorin-render: " << result.getErrorMessage() << "\n";
        return 1;
    }

    juce::int64 bytes = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (written, true, "*", juce::File::findFiles))
        bytes += entry.getFileSize();
    std::cout << written.getFullPathName() << ": " << juce::File::descriptionOfSizeInBytes (bytes) << " in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s\n";
    return 0;
}

// The sequencer of the kit playing one pattern or a chain, as the window's
// song export plays it.
bool setUpPattern (VelmorinAudioProcessor& processor, Options& options)
{
    if (auto result = SongExport::play (processor, options.sequence, options.render); result.failed())
    {
        std::cerr << "velmorin-render: --song: " << result.getErrorMessage() << "\n";
        return false;
    }
    return true;
}

int writePatternMidi (Options& options)
{
    VelmorinAudioProcessor processor;
    if (! setUp (processor, options) || ! setUpPattern (processor, options))
        return 1;

    if (options.sequence.chain)
    {
        const auto quarters = options.render.transportQuarters;
        const auto file = PatternMidiFile::makeSong (processor.patterns, processor.sequencerSettings(), *options.sequence.bpm, quarters,
                                                     options.seed, options.selectChannel);
        if (auto result = PatternMidiFile::write (file, options.midiOut); result.failed())
        {
            std::cerr << "velmorin-render: " << result.getErrorMessage() << "\n";
            return 2;
        }
        std::cout << options.midiOut.getFullPathName() << ": chain " << options.sequence.chain->toText() << ", " << quarters / 4.0
                  << " bars at " << *options.sequence.bpm << " BPM\n";
        return 0;
    }

    constexpr int mostBars = 16;
    const auto pattern = processor.patterns.get (options.sequence.pattern);
    const auto settings = processor.sequencerSettings();
    const auto cycle = PatternMidiFile::barsUntilRepeat (pattern, settings.rateIndex);
    const auto bars = options.sequence.bars.value_or ((int) std::min<juce::int64> (cycle, mostBars));
    const auto file = PatternMidiFile::make (pattern, settings, *options.sequence.bpm, 4.0 * bars, options.seed);
    if (auto result = PatternMidiFile::write (file, options.midiOut); result.failed())
    {
        std::cerr << "velmorin-render: " << result.getErrorMessage() << "\n";
        return 2;
    }
    std::cout << options.midiOut.getFullPathName() << ": pattern " << (char) ('A' + options.sequence.pattern) << ", " << bars
              << (bars == 1 ? " bar" : " bars") << " at " << *options.sequence.bpm << " BPM";
    if (! options.sequence.bars && cycle > mostBars)
        std::cout << " (cut short: it starts over only after " << (cycle < (1 << 15) ? juce::String (cycle) : juce::String ("many more"))
                  << " bars)";
    std::cout << "\n";
    return 0;
}

int run (const juce::StringArray& args)
{
    auto options = parseArguments (args);

    // A kit written is the whole job, unless a file to render is named too.
    if (options.kitOut != juce::File() && ! options.outputNamed && options.midiOut == juce::File()
        && options.sfzFolder == juce::File() && options.oneShotFolder == juce::File())
    {
        VelmorinAudioProcessor processor;
        return setUp (processor, options) ? 0 : 1;
    }

    if (options.midiOut != juce::File())
        return writePatternMidi (options);

    if (options.sfzFolder != juce::File())
        return exportSfz (options);

    if (options.oneShotFolder != juce::File())
        return exportOneShots (options);

    // With --pattern or a chain the sequencer plays, and no MIDI.
    const auto sequenced = options.sequence.pattern >= 0 || options.sequence.chain || options.sequence.song;
    juce::MidiMessageSequence sequence;
    if (! sequenced && options.midiFile == juce::File())
        sequence = makeDemoPattern();
    else if (! sequenced)
    {
        if (auto result = readMidiFile (options.midiFile, sequence); result.failed())
        {
            std::cerr << "velmorin-render: " << result.getErrorMessage() << "\n";
            return 1;
        }
    }

    VelmorinAudioProcessor processor;
    if (! setUp (processor, options) || (sequenced && ! setUpPattern (processor, options)))
        return 1;

    auto render = options.render;
    if (options.morphTo)
    {
        auto* morph = processor.parameters.getParameter (ParameterIds::morph);
        const auto from = options.morph.value_or (0.0f), to = *options.morphTo;
        render.beforeBlock = [morph, from, to] (double progress)
        { morph->setValueNotifyingHost (morph->convertTo0to1 (from + (to - from) * (float) progress)); };
    }
    const auto audio = renderOffline (processor, sequence, render);
    const auto rate = options.render.sampleRate;

    if (auto result = SongExport::writeFiles (audio, options.output, options.render.multiOut, rate); result.failed())
    {
        std::cerr << "velmorin-render: " << result.getErrorMessage() << "\n";
        return 2;
    }
    const auto files = SongExport::filesFor (options.output, options.render.multiOut);
    for (int i = 0; i < files.size(); ++i)
        std::cout << describe (files[i], audio, 2 * i, rate) << "\n";

    return 0;
}
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.contains ("-h") || args.contains ("--help"))
    {
        std::cout << usage;
        return 0;
    }

    try
    {
        return run (args);
    }
    catch (const UsageError& error)
    {
        std::cerr << "velmorin-render: " << error.message << " (see --help)\n";
        return 2;
    }
}
