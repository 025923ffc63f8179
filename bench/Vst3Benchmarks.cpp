// The built VST3 bundle timed as a DAW hosts it: loaded through the
// framework's own VST3 hosting at 48 kHz, given the busiest state (the one
// BM_ProcessorBlock plays, written by velmorin_bench --busy-state) and played
// by a transport at 120 BPM, so that its sequencer plays every part on every
// 1/16 step. "rtf" is the real-time factor of ProcessorBenchmarks.cpp: seconds
// of audio per second of CPU time.
//
//   velmorin_vst3_bench --velmorin-state=FILE [--other=BUNDLE] [benchmark options]
//
// --other=BUNDLE also times another VST3 instrument, as BM_Vst3OtherBlock, in
// its own default patch, played by host MIDI as densely: notes 48 to 59 on
// every 1/16 step, each held for two seconds, which keeps a 16-voice synth's
// voices busy. Add --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=5 so that the two plug-ins take turns in one run and
// share the machine's noise alike (bench/vst3-speed.sh does).

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 120.0;
constexpr int stepSamples = (int) (rate * 60.0 / bpm / 4.0); // a 1/16 step

// Long enough for the held notes of the other plug-in to start ending, so that
// both play as they go on playing: the busiest state fills its 16 voices
// within a fifth of a second.
constexpr double warmUpSeconds = 3.0;

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A DAW's transport playing in 4/4 from the song's start. The VST3 process
// context needs the time in samples; the sequencer follows the ppq position.
struct Transport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto ppq = (double) sample * bpm / (60.0 * rate);
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature {});
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / rate);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        return info;
    }

    juce::int64 sample = 0;
};

// Notes 48 to 59 on every step at velocity 100, each released 16 steps (two
// seconds) after it started; a release comes before the new hit of its note.
void addHeldNotes (juce::MidiBuffer& midi, juce::int64 blockStart, int numSamples)
{
    constexpr juce::int64 holdSamples = 16 * stepSamples;
    for (auto hit = (blockStart + stepSamples - 1) / stepSamples * stepSamples; hit < blockStart + numSamples; hit += stepSamples)
        for (int note = 48; note < 60; ++note)
        {
            if (hit >= holdSamples)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), (int) (hit - blockStart));
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), (int) (hit - blockStart));
        }
}

// One loaded plug-in with what the host keeps for it between blocks.
struct Hosted
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    bool playsNotes = false;
    Transport transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int preparedBlock = 0;

    // Prepared again for each block size, as a host does when its buffer size
    // changes; returns the peak of the last second of the warm-up.
    float prepareAndWarmUp (int size)
    {
        instance->releaseResources();
        instance->setPlayHead (&transport);
        instance->prepareToPlay (rate, size);
        buffer.setSize (std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), size);
        midi.ensureSize (4096);
        preparedBlock = size;

        const auto blocks = (int) (warmUpSeconds * rate) / size;
        float peak = 0.0f;
        for (int block = 0; block < blocks; ++block)
        {
            play();
            if (block >= blocks - (int) rate / size)
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    peak = std::max (peak, buffer.getMagnitude (channel, 0, size));
        }
        return peak;
    }

    void play()
    {
        const auto size = buffer.getNumSamples();
        midi.clear();
        if (playsNotes)
            addHeldNotes (midi, transport.sample, size);
        instance->processBlock (buffer, midi);
        transport.sample += size;
    }
};

bool anyRunSilent = false;

void BM_HostedBlock (benchmark::State& state, Hosted& hosted)
{
    const auto size = (int) state.range (0);
    if (hosted.preparedBlock != size && hosted.prepareAndWarmUp (size) < 1.0e-4f)
    {
        anyRunSilent = true;
        state.SkipWithError ("silent after the warm-up");
        return;
    }

    for (auto _ : state)
    {
        hosted.play();
        benchmark::DoNotOptimize (hosted.buffer.getReadPointer (0));
    }
    state.counters["rtf"] = benchmark::Counter ((double) size / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void registerBlocks (const char* name, Hosted& hosted)
{
    benchmark::RegisterBenchmark (name, [&hosted] (benchmark::State& state) { BM_HostedBlock (state, hosted); })
        ->ArgName ("block")->Arg (16)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);
    if (found.isEmpty())
        throw Failure ("no VST3 plug-in in " + bundle.toStdString());

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, 512, error);
    if (instance == nullptr)
        throw Failure ("could not load " + bundle.toStdString() + ": " + error.toStdString());
    return instance;
}

std::unique_ptr<juce::XmlElement> readXml (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        throw Failure ("could not read " + file.getFullPathName().toStdString());

    // The framework's XML reader can run past the end of invalid UTF-8.
    const auto* text = static_cast<const char*> (bytes.getData());
    auto xml = juce::CharPointer_UTF8::isValidString (text, (int) bytes.getSize()) ? juce::parseXML (bytes.toString()) : nullptr;
    if (xml == nullptr)
        throw Failure (file.getFullPathName().toStdString() + " is no XML");
    return xml;
}

// The host's state of a VST3 carries the plug-in's own state in base64 in its
// "IComponent" child: that is replaced, and the whole given back, as a DAW
// restores a project.
void setPluginState (juce::AudioPluginInstance& instance, const juce::XmlElement& pluginState)
{
    juce::MemoryBlock blob;
    instance.getStateInformation (blob);
    auto hostState = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    auto* component = hostState != nullptr ? hostState->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        throw Failure ("the hosted instance's state has no IComponent");

    juce::MemoryBlock own;
    juce::AudioProcessor::copyXmlToBinary (pluginState, own);
    component->deleteAllTextElements();
    component->addTextElement (own.toBase64Encoding());

    juce::AudioProcessor::copyXmlToBinary (*hostState, blob);
    instance.setStateInformation (blob.getData(), (int) blob.getSize());
}

juce::String hostedText (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p->getCurrentValueAsText();
    throw Failure ("the hosted instance has no parameter " + name.toStdString());
}

// What the busiest state sets and a fresh instance has otherwise.
void checkBusiestStateTook (juce::AudioPluginInstance& instance)
{
    const auto polyphony = hostedText (instance, "Polyphony");
    const auto sequencer = hostedText (instance, "Sequencer");
    const auto morph = hostedText (instance, "Morph");
    if (polyphony != "HIGH" || sequencer != "ON" || morph.getFloatValue() != 40.0f)
        throw Failure ("the state did not take: Polyphony " + polyphony.toStdString() + ", Sequencer "
                       + sequencer.toStdString() + ", Morph " + morph.toStdString());
}

}

int main (int argc, char** argv)
{
    // An empty configuration folder: no default kit or setting saved on this
    // machine changes what either plug-in loads with.
    const auto config = juce::File::createTempFile ("velmorin-vst3-bench-config");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        benchmark::Initialize (&argc, argv);

        juce::String stateFile, otherBundle;
        for (int i = 1; i < argc; ++i)
        {
            const juce::String arg (argv[i]);
            const auto value = arg.fromFirstOccurrenceOf ("=", false, false);
            if (arg.startsWith ("--velmorin-state="))
                stateFile = value;
            else if (arg.startsWith ("--other="))
                otherBundle = value;
            else
            {
                std::cerr << "unknown option " << argv[i] << "\n";
                result = 2;
            }
        }
        if (stateFile.isEmpty())
        {
            std::cerr << "usage: " << argv[0] << " --velmorin-state=FILE [--other=BUNDLE] [benchmark options]\n";
            result = 2;
        }

        try
        {
            const auto cwd = juce::File::getCurrentWorkingDirectory();
            Hosted velmorin, other;
            if (result == 0)
            {
                velmorin.instance = load (VELMORIN_VST3_BUNDLE);
                setPluginState (*velmorin.instance, *readXml (cwd.getChildFile (stateFile)));
                checkBusiestStateTook (*velmorin.instance);
                registerBlocks ("BM_Vst3Block", velmorin);
                benchmark::AddCustomContext ("velmorin", VELMORIN_VST3_BUNDLE);

                if (otherBundle.isNotEmpty())
                {
                    const auto bundle = cwd.getChildFile (otherBundle).getFullPathName();
                    other.instance = load (bundle);
                    other.playsNotes = true;
                    registerBlocks ("BM_Vst3OtherBlock", other);
                    benchmark::AddCustomContext ("other", (other.instance->getName() + " in " + bundle).toStdString());
                }

                benchmark::RunSpecifiedBenchmarks();
            }
            for (auto* hosted : { &velmorin, &other })
                if (hosted->instance != nullptr)
                {
                    hosted->instance->releaseResources();
                    hosted->instance->setPlayHead (nullptr);
                }
        }
        catch (const Failure& failure)
        {
            std::cerr << "velmorin_vst3_bench: " << failure.what() << "\n";
            result = 1;
        }
        benchmark::Shutdown();
    }

    config.deleteRecursively();
    return result != 0 ? result : (anyRunSilent ? 1 : 0);
}
