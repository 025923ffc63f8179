/*
 * Plays an engine offline, one hit at a time, and turns the hits into WAV files and an SFZ text
 * that maps them. An engine from makeEngine goes to write, which loops over parts, velocity layers
 * and repeats, gets each hit from renderHit, already cut by trimHit, and stores it through
 * writeWav. The engine is shared state: renderHit prepares it anew for every hit and relies on the
 * settings and warm-up block that makeEngine gave it. The output collects in a temporary folder,
 * which is renamed at the end.
 */
#include "KitExport.h"

#include "PluginProcessor.h"
#include "state/PresetFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KitExport
{
namespace
{
const float silenceLevel = juce::Decibels::decibelsToGain (-90.0f);
constexpr double fadeSeconds = 0.005;
constexpr int blockSize = 512;
// A hit is over once this much has stayed below the silence level.
constexpr double quietSecondsToEnd = 0.25;

// A layer is rendered at velocity and played by the sampler from lowest to highest. The ranges
// have to meet without gap or overlap from 1 to 127, or a note would find no region or two at
// once.
struct Layer
{
    int velocity, lowest, highest;
};
constexpr Layer layers[] = { { 40, 1, 59 }, { 80, 60, 99 }, { 127, 100, 127 } };

float peakOf (const juce::AudioBuffer<float>& audio, int start, int length)
{
    return juce::jmax (audio.getMagnitude (0, start, length), audio.getMagnitude (1, start, length));
}

// Compares bit for bit with no tolerance, so even the smallest variation keeps two hits apart.
// Lengths come first, since memcmp reads a's length from both buffers.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < 2; ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

juce::File unusedFolder (const juce::File& parent, const juce::String& name)
{
    auto folder = PresetFolder::fileNamed (parent, name);
    for (int n = 2; folder.exists(); ++n)
        folder = PresetFolder::fileNamed (parent, name + " " + juce::String (n));
    return folder;
}
} // namespace

// Renders blocks until a quarter second has stayed quiet or ten seconds are full, then trims.
// Quiet time counts in whole blocks: at 48000 Hz the limit of 12000 samples is passed after 24
// blocks of 512, or 12288 samples. The engine needs at least two output channels, as the first two
// are copied.
juce::AudioBuffer<float> renderHit (VelmorinAudioProcessor& engine, int part, int velocity, double sampleRate)
{
    // Preparing again clears the filters and output stage a hit before left.
    engine.prepareToPlay (sampleRate, blockSize);
    engine.playPart (part, velocity);

    const auto maxSamples = (int) std::ceil (maxHitSeconds * sampleRate);
    const auto quietSamplesToEnd = (int) (quietSecondsToEnd * sampleRate);
    juce::AudioBuffer<float> hit (2, maxSamples);
    juce::AudioBuffer<float> block (engine.getTotalNumOutputChannels(), blockSize);
    int rendered = 0, quiet = 0;

    while (rendered < maxSamples && (rendered == 0 || quiet < quietSamplesToEnd))
    {
        const auto length = juce::jmin (blockSize, maxSamples - rendered);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), length);
        juce::MidiBuffer noMidi;
        engine.processBlock (view, noMidi);
        for (int channel = 0; channel < 2; ++channel)
            hit.copyFrom (channel, rendered, view, channel, 0, length);

        quiet = peakOf (view, 0, length) < silenceLevel ? quiet + length : 0;
        rendered += length;
    }

    hit.setSize (2, rendered, true);
    trimHit (hit, sampleRate);
    return hit;
}

juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return juce::Result::fail ("Could not write " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("Could not write " + file.getFullPathName());
    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
        return juce::Result::fail ("Could not write " + file.getFullPathName());
    return juce::Result::ok();
}

// The saved state goes in first because the lines after it override parts of it. In the other
// order the state could bring back a mute, a solo or a MORPH position.
std::unique_ptr<VelmorinAudioProcessor> makeEngine (const juce::MemoryBlock& hostState, const Settings& settings)
{
    auto engine = std::make_unique<VelmorinAudioProcessor>();
    engine->setStateInformation (hostState.getData(), (int) hostState.getSize());
    engine->multiOutState = false;
    for (int part = 0; part < numParts; ++part)
        for (auto param : { PartParam::mute, PartParam::solo })
            engine->parameters.getParameter (partParameterIdString (param, part))->setValueNotifyingHost (0.0f);
    // The samples are the kit's sounds A, wherever MORPH stands.
    engine->parameters.getParameter (ParameterIds::morph)->setValueNotifyingHost (0.0f);
    engine->seedRandomGenerators (settings.seed);
    engine->setRateAndBufferSizeDetails (settings.sampleRate, blockSize);

    // The first block sets the level and pan smoothers' targets; every hit then
    // prepares again, which lets them start there.
    engine->prepareToPlay (settings.sampleRate, blockSize);
    juce::AudioBuffer<float> warmUp (engine->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer noMidi;
    engine->processBlock (warmUp, noMidi);
    return engine;
}

// Searches backwards for the last sample of either channel that reaches the silence level and
// keeps one fade length after it. At 48000 Hz the fade is 240 samples, so a last loud sample at
// index 9999 gives a length of 10240. A fully silent hit keeps just 240 samples.
void trimHit (juce::AudioBuffer<float>& hit, double sampleRate)
{
    int end = 0;
    for (int i = hit.getNumSamples(); --i >= 0 && end == 0;)
        if (std::abs (hit.getSample (0, i)) >= silenceLevel || std::abs (hit.getSample (1, i)) >= silenceLevel)
            end = i + 1;

    const auto fade = (int) std::round (fadeSeconds * sampleRate);
    const auto length = juce::jmin ((int) std::ceil (maxHitSeconds * sampleRate), end + fade, hit.getNumSamples());
    hit.setSize (2, length, true);

    // Down to exactly zero on the last sample.
    const auto fadeLength = juce::jmin (fade, length);
    // Here i counts back from the end: with 240 samples the gain is 0 at i = 0 and 1 at i = 239,
    // where the fade begins. The jmax avoids zero divided by zero when the fade is a single
    // sample.
    for (int i = 0; i < fadeLength; ++i)
        for (int channel = 0; channel < 2; ++channel)
            hit.getWritePointer (channel)[length - 1 - i] *= (float) i / (float) juce::jmax (1, fadeLength - 1);
}

juce::Result write (VelmorinAudioProcessor& engine, const juce::File& parent, const Settings& settings,
                    const Progress& progress, juce::File& written)
{
    const auto kitName = juce::File::createLegalFileName (engine.kitName.isNotEmpty() ? engine.kitName : "Kit");
    // The three choices have the normalised values 0, 0.5 and 1, so below 0.25 means MONO alone.
    const auto monophonic = engine.parameters.getParameter (ParameterIds::polyphony)->getValue() < 0.25f;

    if (! parent.isDirectory() && ! parent.createDirectory())
        return juce::Result::fail ("Could not create " + parent.getFullPathName());

    const auto partial = parent.getNonexistentChildFile ("." + kitName + " (exporting)", {}, false);
    const auto samples = partial.getChildFile ("samples");
    if (! samples.createDirectory())
        return juce::Result::fail ("Could not write into " + parent.getFullPathName());

    const auto failWith = [&partial] (const juce::String& message)
    {
        partial.deleteRecursively();
        return juce::Result::fail (message);
    };

    juce::String sfz;
    sfz << "// " << kitName << "\n"
        << "// Velmorin " << JucePlugin_VersionString << ", seed " << juce::String (settings.seed) << "\n\n"
        << "<control> default_path=samples/\n"
        << "<global> loop_mode=one_shot\n";

    const auto totalHits = numParts * (int) std::size (layers) * roundRobins;
    int hitsDone = 0;

    for (int part = 0; part < numParts; ++part)
    {
        // One voice chokes every part; otherwise the part's own choke group, its own part included.
        const auto group = monophonic ? 1 : juce::roundToInt (engine.parameters.getRawParameterValue (chokeGroupParameterId (part))->load());
        sfz << "\n<group> key=" << (firstNote + part);
        // With off_by equal to group, a new note stops whatever still sounds in its own group;
        // one_shot alone would let it ring to the end.
        if (group != 0)
            sfz << " group=" << group << " off_by=" << group;
        sfz << "\n";
        const auto soundName = engine.soundNames[part];

        for (const auto& layer : layers)
        {
            std::vector<juce::AudioBuffer<float>> hits;
            for (int k = 0; k < roundRobins; ++k)
            {
                // Asked before the hit is rendered, so the first call gives 0 and 1 is left for
                // the finished folder.
                if (progress != nullptr && ! progress ((double) hitsDone++ / totalHits))
                    return failWith ("Cancelled");
                hits.push_back (renderHit (engine, part, layer.velocity, settings.sampleRate));
            }

            // Hits without any variation make one sample, not a round robin.
            const auto allSame = std::all_of (hits.begin() + 1, hits.end(), [&] (auto& h) { return sameSamples (h, hits[0]); });
            const auto count = allSame ? 1 : roundRobins;

            for (int k = 0; k < count; ++k)
            {
                // Part number, velocity and repeat keep the names apart when sounds share a name:
                // part 0 with the sound Kick starts with 01_C_Kick_v40_rr1.wav. The SFZ line uses
                // this same cleaned string, so both agree.
                const auto fileName = juce::File::createLegalFileName (
                    juce::String (part + 1).paddedLeft ('0', 2) + "_" + partPrefix (part) + "_" + soundName
                    + "_v" + juce::String (layer.velocity) + "_rr" + juce::String (k + 1) + ".wav");
                if (const auto result = writeWav (samples.getChildFile (fileName), hits[(size_t) k], settings.sampleRate); result.failed())
                    return failWith (result.getErrorMessage());

                sfz << "<region> lovel=" << layer.lowest << " hivel=" << layer.highest;
                if (count > 1)
                    sfz << " seq_length=" << count << " seq_position=" << (k + 1);
                // Last on its line: a sample's name may hold spaces.
                sfz << " sample=" << fileName << "\n";
            }
        }
    }

    if (! PresetFolder::fileNamed (partial, kitName + ".sfz").replaceWithText (sfz))
        return failWith ("Could not write " + partial.getFullPathName());

    // The name is picked after the rendering, so that a folder which appeared meanwhile is
    // counted.
    written = unusedFolder (parent, kitName);
    if (! partial.moveFileTo (written))
        return failWith ("Could not write " + written.getFullPathName());

    if (progress != nullptr)
        progress (1.0);
    return juce::Result::ok();
}
}
