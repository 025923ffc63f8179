// The built VST3 bundle timed as a DAW hosts it: loaded through the
// framework's own VST3 hosting at 48 kHz, given the busiest state (the one
// BM_ProcessorBlock plays, written by velmorin_bench --busy-state) and played
// by a transport at 120 BPM, so that its sequencer plays every part on every
// 1/16 step. "rtf" is the real-time factor of ProcessorBenchmarks.cpp: seconds
// of audio per second of CPU time.
//
//   velmorin_vst3_bench --velmorin-state=FILE [--host=juce|sdk] [--other=BUNDLE] [benchmark options]
//
// --host=juce (the default) hosts through juce::VST3PluginFormat, whose host
// class walks the changed-flags of every parameter (the wrapper's 2,080
// hidden MIDI-CC ones among them) on every block, a few microseconds that a
// DAW does not spend. --host=sdk hosts through the SDK's interfaces directly,
// as a lean DAW does (SdkHost.h), and registers BM_Vst3SdkBlock and
// BM_Vst3SdkOtherBlock: the plug-in's own cost and its wrapper's.
//
// --other=BUNDLE also times another VST3 instrument, as BM_Vst3OtherBlock, in
// its own default patch, played by host MIDI as densely: notes 48 to 59 on
// every 1/16 step, each held for two seconds, which keeps a 16-voice synth's
// voices busy. Add --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=5 so that the two plug-ins take turns in one run and
// share the machine's noise alike (bench/vst3-speed.sh does).

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include "SdkHost.h"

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
// add (sampleInBlock, note, isOn) is each host's own way of passing a note.
template <typename AddNote>
void addHeldNotes (juce::int64 blockStart, int numSamples, AddNote&& add)
{
    constexpr juce::int64 holdSamples = 16 * stepSamples;
    for (auto hit = (blockStart + stepSamples - 1) / stepSamples * stepSamples; hit < blockStart + numSamples; hit += stepSamples)
        for (int note = 48; note < 60; ++note)
        {
            if (hit >= holdSamples)
                add ((int) (hit - blockStart), note, false);
            add ((int) (hit - blockStart), note, true);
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

    void prepare (int size)
    {
        instance->releaseResources();
        instance->setPlayHead (&transport);
        instance->prepareToPlay (rate, size);
        buffer.setSize (std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), size);
        midi.ensureSize (4096);
    }

    void play()
    {
        const auto size = buffer.getNumSamples();
        midi.clear();
        if (playsNotes)
            addHeldNotes (transport.sample, size, [this] (int offset, int note, bool on)
                          {
                              midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                                : juce::MidiMessage::noteOff (1, note),
                                             offset);
                          });
        instance->processBlock (buffer, midi);
        transport.sample += size;
    }

    float peak() const
    {
        float peak = 0.0f;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = std::max (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        return peak;
    }

    const float* output() const { return buffer.getReadPointer (0); }
};

// The same plug-in and transport through the SDK's interfaces.
struct SdkHosted
{
    std::unique_ptr<SdkHost> host;
    bool playsNotes = false;
    juce::int64 sample = 0;
    int size = 0;
    bool refused = false;
    int preparedBlock = 0;

    void prepare (int newSize)
    {
        host->prepare (newSize);
        size = newSize;
    }

    void play()
    {
        if (playsNotes)
            addHeldNotes (sample, size, [this] (int offset, int note, bool on) { host->addNote (offset, note, on ? 100.0f / 127.0f : 0.0f, on); });
        refused |= ! host->process (size, sample, bpm);
        sample += size;
    }

    // A refused block counts as silence.
    float peak() const
    {
        float peak = 0.0f;
        for (int channel = 0; channel < host->getNumOutputChannels() && ! refused; ++channel)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (host->getOutput (channel), size);
            peak = std::max ({ peak, -range.getStart(), range.getEnd() });
        }
        return peak;
    }

    const float* output() const { return host->getOutput (0); }
};

// Prepared again for each block size, as a host does when its buffer size
// changes; returns the peak of the last second of the warm-up.
template <typename Host>
float prepareAndWarmUp (Host& hosted, int size)
{
    hosted.prepare (size);
    hosted.preparedBlock = size;

    const auto blocks = (int) (warmUpSeconds * rate) / size;
    float peak = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        hosted.play();
        if (block >= blocks - (int) rate / size)
            peak = std::max (peak, hosted.peak());
    }
    return peak;
}

bool anyRunSilent = false;

template <typename Host>
void BM_HostedBlock (benchmark::State& state, Host& hosted)
{
    const auto size = (int) state.range (0);
    if (hosted.preparedBlock != size && prepareAndWarmUp (hosted, size) < 1.0e-4f)
    {
        anyRunSilent = true;
        state.SkipWithError ("silent after the warm-up");
        return;
    }

    for (auto _ : state)
    {
        hosted.play();
        benchmark::DoNotOptimize (hosted.output());
    }
    state.counters["rtf"] = benchmark::Counter ((double) size / rate, benchmark::Counter::kIsIterationInvariantRate);
}

template <typename Host>
void registerBlocks (const char* name, Host& hosted)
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

// Through the SDK there are no parameter names to read: the component's own
// state must give back every parameter value it was given.
void checkStateTook (SdkHost& host, const juce::XmlElement& given)
{
    const auto bytes = host.getState();
    const auto returned = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
    if (returned == nullptr)
        throw Failure ("the state given back is no XML");

    for (auto* param : given.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        auto* back = returned->getChildByAttribute ("id", id);
        if (back == nullptr || (float) back->getDoubleAttribute ("value") != (float) param->getDoubleAttribute ("value"))
            throw Failure ("the state did not take: " + id.toStdString() + " is "
                           + (back != nullptr ? back->getStringAttribute ("value").toStdString() : "missing") + ", not "
                           + param->getStringAttribute ("value").toStdString());
    }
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

        juce::String stateFile, otherBundle, host = "juce";
        for (int i = 1; i < argc; ++i)
        {
            const juce::String arg (argv[i]);
            const auto value = arg.fromFirstOccurrenceOf ("=", false, false);
            if (arg.startsWith ("--velmorin-state="))
                stateFile = value;
            else if (arg.startsWith ("--other="))
                otherBundle = value;
            else if (arg == "--host=juce" || arg == "--host=sdk")
                host = value;
            else
            {
                std::cerr << "unknown option " << argv[i] << "\n";
                result = 2;
            }
        }
        if (stateFile.isEmpty())
        {
            std::cerr << "usage: " << argv[0] << " --velmorin-state=FILE [--host=juce|sdk] [--other=BUNDLE] [benchmark options]\n";
            result = 2;
        }

        try
        {
            const auto cwd = juce::File::getCurrentWorkingDirectory();
            const auto bundle = cwd.getChildFile (otherBundle).getFullPathName();
            Hosted velmorin, other;
            SdkHosted sdkVelmorin, sdkOther;
            if (result == 0 && host == "sdk")
            {
                const auto busy = readXml (cwd.getChildFile (stateFile));
                juce::MemoryBlock own;
                juce::AudioProcessor::copyXmlToBinary (*busy, own);
                sdkVelmorin.host = std::make_unique<SdkHost> (VELMORIN_VST3_BUNDLE, rate);
                sdkVelmorin.host->setState ({ own.begin(), own.end() });
                checkStateTook (*sdkVelmorin.host, *busy);
                registerBlocks ("BM_Vst3SdkBlock", sdkVelmorin);

                if (otherBundle.isNotEmpty())
                {
                    sdkOther.host = std::make_unique<SdkHost> (bundle.toStdString(), rate);
                    sdkOther.playsNotes = true;
                    registerBlocks ("BM_Vst3SdkOtherBlock", sdkOther);
                    benchmark::AddCustomContext ("other", sdkOther.host->getName() + " in " + bundle.toStdString());
                }
            }
            else if (result == 0)
            {
                velmorin.instance = load (VELMORIN_VST3_BUNDLE);
                setPluginState (*velmorin.instance, *readXml (cwd.getChildFile (stateFile)));
                checkBusiestStateTook (*velmorin.instance);
                registerBlocks ("BM_Vst3Block", velmorin);

                if (otherBundle.isNotEmpty())
                {
                    other.instance = load (bundle);
                    other.playsNotes = true;
                    registerBlocks ("BM_Vst3OtherBlock", other);
                    benchmark::AddCustomContext ("other", (other.instance->getName() + " in " + bundle).toStdString());
                }
            }

            if (result == 0)
            {
                benchmark::AddCustomContext ("velmorin", VELMORIN_VST3_BUNDLE);
                benchmark::AddCustomContext ("host", host.toStdString());
                benchmark::RunSpecifiedBenchmarks();
            }
            for (auto* hosted : { &velmorin, &other })
                if (hosted->instance != nullptr)
                {
                    hosted->instance->releaseResources();
                    hosted->instance->setPlayHead (nullptr);
                }
        }
        // Failures of both hosts.
        catch (const std::runtime_error& failure)
        {
            std::cerr << "velmorin_vst3_bench: " << failure.what() << "\n";
            result = 1;
        }
        benchmark::Shutdown();
    }

    config.deleteRecursively();
    return result != 0 ? result : (anyRunSilent ? 1 : 0);
}
