// Speed of the sound engine. Each benchmark reports "rtf", the real-time
// factor: seconds of audio rendered per second of CPU time.

#include "BusyProcessor.h"
#include "FourLanesToARegister.h"
#include "PluginProcessor.h"
#include "engine/MorphMarker.h"
#include "engine/VelmorinSynthSound.h"
#include "engine/VelmorinSynthVoice.h"
#include "engine/VelmorinSynthesiser.h"
#include "state/FactoryContent.h"

#include <benchmark/benchmark.h>

using namespace bench;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

void reportRealTimeFactor (benchmark::State& state, int samplesPerIteration)
{
    state.counters["rtf"] = benchmark::Counter ((double) samplesPerIteration / rate,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// FM, feedback, resonance and a pitch sweep on every part, with a long release.
void setBusy (PartEngineSettings (&settings)[numParts])
{
    for (auto& s : settings)
    {
        s.fmDepth = 0.4f;
        s.feedback = 0.3f;
        s.resonance = 0.6f;
        s.pitchDepth = 0.5f;
        s.attackMs = 1.0f;
        s.releaseMs = 2000.0f;
    }
}

void BM_OneVoice (benchmark::State& state)
{
    VelmorinSynthVoice voice;
    voice.setCurrentPlaybackSampleRate (rate);
    PartEngineSettings settings[numParts];
    setBusy (settings);
    voice.setEngineSettings (settings);
    juce::AudioBuffer<float> buffer (12, blockSize);
    int rendered = 0;

    for (auto _ : state)
    {
        if (rendered % (int) rate < blockSize)
            voice.startNote (60, 1.0f, nullptr, 0);
        voice.renderNextBlock (buffer, 0, blockSize);
        rendered += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize);
}
BENCHMARK (BM_OneVoice);

// The engine alone, without the processor: n voices sounding with the busy
// settings of BM_OneVoice, rendered side by side, with as many lanes to a
// register as this processor takes, or with four. "voice_sample" is the time
// per sample of one voice.
template <typename Synthesiser>
void BM_SynthesiserVoices (benchmark::State& state)
{
    const auto voices = (int) state.range (0);
    Synthesiser synth;
    PartEngineSettings settings[numParts];
    setBusy (settings);
    for (int i = 0; i < voices; ++i)
    {
        auto* voice = new VelmorinSynthVoice();
        voice->setEngineSettings (settings);
        synth.addVoice (voice);
    }
    synth.addSound (new VelmorinSynthSound());
    synth.setCurrentPlaybackSampleRate (rate);
    juce::AudioBuffer<float> buffer (12, blockSize);

    juce::MidiBuffer hits, none;
    for (int i = 0; i < voices; ++i)
        hits.addEvent (juce::MidiMessage::noteOn (1, 36 + i, 1.0f), i);

    int block = 0;
    for (auto _ : state)
    {
        synth.renderNextBlock (buffer, (block++ % 375) == 0 ? hits : none, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize);
    state.counters["voice_sample"] = benchmark::Counter ((double) (voices * blockSize),
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE (BM_SynthesiserVoices, VelmorinSynthesiser)->ArgName ("voices")->Arg (1)->Arg (4)->Arg (8)->Arg (16);
BENCHMARK_TEMPLATE (BM_SynthesiserVoices, FourLanesToARegister)->ArgName ("voices")->Arg (4)->Arg (8)->Arg (16);

// The start-up kit's own sounds, held on 1, 8 or 16 voices (the polyphony
// choices); with busy 1, every part busy. With chokes, four parts are each
// alone in a choke group: every hit of theirs looks for hits to choke, and
// the same voices sound as without groups (each takes its own part's voice).
void processorVoices (benchmark::State& state, int voices, bool busy, bool chokes)
{
    VelmorinAudioProcessor processor;
    setPlain (processor, "polyphony", voices == 1 ? 0.0f : (voices == 8 ? 1.0f : 2.0f));
    holdEveryPart (processor);
    if (busy)
        makeEveryPartBusy (processor);
    if (chokes)
        for (int group = 1; group <= maxChokeGroup; ++group)
            setPlain (processor, chokeGroupParameterId (3 + group), (float) group);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);

    juce::MidiBuffer hits, none;
    for (int i = 0; i < voices; ++i)
        hits.addEvent (juce::MidiMessage::noteOn (1, 36 + i, 1.0f), i);

    // Fresh hits every second keep every voice sounding.
    int block = 0;
    for (auto _ : state)
    {
        processor.processBlock (buffer, (block++ % 375) == 0 ? hits : none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize);
}

void BM_ProcessorVoices (benchmark::State& state)
{
    processorVoices (state, (int) state.range (0), state.range (1) != 0, false);
}
BENCHMARK (BM_ProcessorVoices)->ArgNames ({ "voices", "busy" })
    ->Args ({ 16, 0 })->Args ({ 16, 1 })->Args ({ 8, 0 })->Args ({ 8, 1 })->Args ({ 1, 0 })->Args ({ 1, 1 });

void BM_ProcessorVoicesInChokeGroups (benchmark::State& state)
{
    processorVoices (state, 16, true, true);
}
BENCHMARK (BM_ProcessorVoicesInChokeGroups);

// 16 busy voices with sounds B: the knob at 40 %, or every
// hit at a morph of its own (20 % to 95 %) while the knob sits at 40 %.
void BM_ProcessorMorph (benchmark::State& state)
{
    const auto ownMorph = state.range (0) != 0;
    VelmorinAudioProcessor processor;
    setPlain (processor, "polyphony", 2.0f);
    holdEveryPart (processor);
    makeEveryPartBusy (processor);
    giveEveryPartAnotherB (processor, true);
    setPlain (processor, ParameterIds::morph, 40.0f);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);

    juce::MidiBuffer hits, none;
    for (int i = 0; i < 16; ++i)
    {
        if (ownMorph)
            MorphMarker::add (hits, 20 + 5 * i, i);
        hits.addEvent (juce::MidiMessage::noteOn (1, 36 + i, 1.0f), i);
    }

    int block = 0;
    for (auto _ : state)
    {
        processor.processBlock (buffer, (block++ % 375) == 0 ? hits : none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize);
}
BENCHMARK (BM_ProcessorMorph)->ArgName ("ownMorph")->Arg (0)->Arg (1);

// The same with the knob swept a little further every block, as automation
// of a slow morph moves it.
void BM_ProcessorMorphSweep (benchmark::State& state)
{
    VelmorinAudioProcessor processor;
    setPlain (processor, "polyphony", 2.0f);
    holdEveryPart (processor);
    makeEveryPartBusy (processor);
    giveEveryPartAnotherB (processor, true);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    auto* morph = processor.parameters.getParameter (ParameterIds::morph);

    juce::MidiBuffer hits, none;
    for (int i = 0; i < 16; ++i)
        hits.addEvent (juce::MidiMessage::noteOn (1, 36 + i, 1.0f), i);

    int block = 0;
    for (auto _ : state)
    {
        morph->setValueNotifyingHost ((float) (block % 1000) / 1000.0f);
        processor.processBlock (buffer, (block++ % 375) == 0 ? hits : none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize);
}
BENCHMARK (BM_ProcessorMorphSweep);

void BM_ProcessorIdle (benchmark::State& state)
{
    VelmorinAudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer none;

    for (auto _ : state)
    {
        processor.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTimeFactor (state, blockSize);
}
BENCHMARK (BM_ProcessorIdle);

void BM_ProcessorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        VelmorinAudioProcessor processor;
        benchmark::DoNotOptimize (&processor);
    }
}
BENCHMARK (BM_ProcessorConstruction)->Unit (benchmark::kMillisecond);

// What a host does when it saves a project and opens it again in another instance.
void BM_StateSaveAndRestore (benchmark::State& state)
{
    VelmorinAudioProcessor saver, restorer;
    juce::MemoryBlock blob;

    for (auto _ : state)
    {
        saver.getStateInformation (blob);
        restorer.setStateInformation (blob.getData(), (int) blob.getSize());
    }
    state.counters["bytes"] = (double) blob.getSize();
}
BENCHMARK (BM_StateSaveAndRestore)->Unit (benchmark::kMicrosecond);

// The share of construction spent parsing the embedded factory sounds and kits.
void BM_FactoryContentRegistration (benchmark::State& state)
{
    for (auto _ : state)
    {
        nvks::FactoryPresetsManager sounds ("Sound_Name"), kits ("Kit_Name");
        registerFactoryContent (sounds, kits);
        benchmark::DoNotOptimize (sounds.size() + kits.size());
    }
}
BENCHMARK (BM_FactoryContentRegistration)->Unit (benchmark::kMillisecond);
}

// The sequencer at its busiest: every part on every step at 1/32, each step a
// roll of eight hits, a host playing at 120 BPM. The sequencer's own work per
// block, and the whole block with the engine rendering what it plays.
void fillEveryStep (PatternBank& bank, int pattern = 0)
{
    for (int part = 0; part < PatternBank::numParts; ++part)
        for (int step = 0; step < PatternBank::maxSteps; ++step)
            for (auto flag : { PatternBank::Flag::trigger, PatternBank::Flag::fill })
                bank.setStep (pattern, part, step, flag, true);
}

// A song as long as a chain holds: 64 entries over every pattern, each
// pattern busy as above and of its own length, from 1 to 16 passes.
void chainEveryPattern (PatternBank& bank)
{
    PatternChain::Entries chain;
    for (int pattern = 0; pattern < PatternBank::numPatterns; ++pattern)
    {
        fillEveryStep (bank, pattern);
        bank.setLength (pattern, 32 - pattern);
    }
    for (int entry = 0; entry < PatternChain::maxEntries; ++entry)
        chain.add ({ entry % PatternBank::numPatterns, 1 + entry % PatternChain::maxPasses });
    bank.chain.set (chain);
}

// The same with every value a step can hold on every step: chance below 100 %,
// each condition in turn, a velocity and a nudge either way, and each part's
// row a length of its own. The Fill switch is on.
void giveEveryStepValues (PatternBank& bank)
{
    const StepCondition conditions[] { {}, *StepCondition::ratio (1, 2), *StepCondition::ratio (3, 4), { StepCondition::Type::first, 1, 1 },
                                       { StepCondition::Type::notFirst, 1, 1 }, { StepCondition::Type::fill, 1, 1 },
                                       { StepCondition::Type::notFill, 1, 1 }, { StepCondition::Type::prev, 1, 1 },
                                       { StepCondition::Type::notPrev, 1, 1 } };
    for (int part = 0; part < PatternBank::numParts; ++part)
    {
        bank.setRowLength (0, part, 32 - part);
        for (int step = 0; step < PatternBank::maxSteps; ++step)
        {
            auto record = bank.getStep (0, part, step);
            record.values = { (std::uint8_t) (50 + (step * 7 + part) % 50), conditions[(size_t) (step + part) % std::size (conditions)],
                              (std::uint8_t) (1 + (step * 13) % 127), (std::int8_t) ((step + part) % 25 - 12) };
            bank.setStep (0, part, step, record);
        }
    }
}

struct SteadyHost : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    void advance (int samples)
    {
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setPpqPosition (info.getPpqPosition().orFallback (0.0) + samples * 2.0 / rate);
    }
    PositionInfo info;
};

void BM_SequencerBlock (benchmark::State& state)
{
    const auto everyValue = state.range (0) != 0, chained = state.range (1) != 0;
    PatternBank bank;
    fillEveryStep (bank);
    if (everyValue)
        giveEveryStepValues (bank);
    if (chained)
        chainEveryPattern (bank);
    StepSequencer::Settings settings;
    settings.on = true;
    settings.chain = chained;
    settings.autoFill = chained ? StepSequencer::Settings::AutoFill::entry : StepSequencer::Settings::AutoFill::off;
    settings.fill = everyValue;
    settings.rateIndex = 4;
    settings.fillRateIndex = 4;
    StepSequencer sequencer;
    sequencer.prepare (rate);
    juce::MidiBuffer hits;
    hits.ensureSize (16 * 1024);
    double ppq = 0.0;
    for (auto _ : state)
    {
        hits.clear();
        sequencer.process ({ true, ppq, 120.0 }, settings, bank, blockSize, hits);
        ppq += blockSize * 2.0 / rate;
        benchmark::DoNotOptimize (hits.data.getRawDataPointer());
    }
}
BENCHMARK (BM_SequencerBlock)->ArgNames ({ "everyStepValue", "chain" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 });

void BM_ProcessorWithSequencer (benchmark::State& state)
{
    const auto everyValue = state.range (0) != 0;
    VelmorinAudioProcessor processor;
    setPlain (processor, "polyphony", 2.0f);
    setPlain (processor, ParameterIds::sequencerOn, 1.0f);
    setPlain (processor, ParameterIds::stepRate, 4.0f);
    setPlain (processor, ParameterIds::fillRate, 4.0f);
    setPlain (processor, ParameterIds::fillSwitch, everyValue ? 1.0f : 0.0f);
    processor.patterns.clear();
    fillEveryStep (processor.patterns);
    if (everyValue)
        giveEveryStepValues (processor.patterns);
    SteadyHost host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer none;

    for (auto _ : state)
    {
        host.advance (blockSize);
        processor.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    processor.setPlayHead (nullptr);
    reportRealTimeFactor (state, blockSize);
}
BENCHMARK (BM_ProcessorWithSequencer)->ArgName ("everyStepValue")->Arg (0)->Arg (1);

// A whole block at the sizes hosts ask for, with the processor at its busiest
// and a host playing at 120 BPM.
void BM_ProcessorBlock (benchmark::State& state)
{
    const auto size = (int) state.range (0);
    VelmorinAudioProcessor processor;
    makeBusiest (processor);

    SteadyHost host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (rate, size);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), size);
    juce::MidiBuffer none;
    for (auto _ : state)
    {
        processor.processBlock (buffer, none);
        host.advance (size);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    processor.setPlayHead (nullptr);
    reportRealTimeFactor (state, size);
}
BENCHMARK (BM_ProcessorBlock)->ArgName ("block")->Arg (16)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
