// What an open window costs while nothing else happens: the editor on screen
// (an X window, as in a host or the standalone app), the message loop blocking
// between events as an application's does, for a few seconds after it settled.
// Reported as CPU time per second of wall time, in percent of a core: of the
// whole process ("process_pct") and of the message thread alone
// ("message_thread_pct"). With sounding:1 a render thread plays all twelve parts
// in real time and hits each of them four times a second.
// BM_OpenWindowSequencerCpu shows the pattern view while the sequencer, on its
// own clock at 120 BPM, hits all twelve parts on every 1/16 step (the playhead
// moves eight times a second) and no MIDI comes in; with lane:1 the grid shows
// the VELOCITY lane, every step a velocity of its own; with lane:2 the view
// shows the chain, sixteen entries of such patterns playing one after the
// other, every entry a bar, so that its playing entry moves every two
// seconds and its pass with it. BM_EmptyWindowCpu is the
// floor: an empty window of the same size, which the framework's own timers
// (a repaint check at the display's refresh rate) keep waking.

#include "MessageLoop.h"
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

// After the framework: Xlib's macros (None, Bool ...) would break its headers.
#include <X11/Xlib.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksBetweenHits = 24; // about a quarter of a second
constexpr int settleMs = 1000, measureMs = 5000;

double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// The application's loop: sleep until the next event, then handle it.
void runMessageLoopFor (int milliseconds)
{
    bool done = false;
    juce::Timer::callAfterDelay (milliseconds, [&done] { done = true; });
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// Renders blocks at the pace of a real audio device until destroyed: with
// notes, every part is hit again and again by MIDI; without, only what the
// sequencer plays sounds.
class SoundingParts
{
public:
    enum class Notes { none, everyPart };

    SoundingParts (VelmorinAudioProcessor& p, Notes notes) : processor (p)
    {
        if (notes == Notes::everyPart)
            for (int part = 0; part < numParts; ++part)
                hits.addEvent (juce::MidiMessage::noteOn (1, 36 + part, 1.0f), part);
        processor.prepareToPlay (rate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~SoundingParts()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer none;
        const auto period = std::chrono::microseconds ((long long) (1e6 * blockSize / rate));
        auto due = std::chrono::steady_clock::now();
        for (int block = 0; running; ++block)
        {
            processor.processBlock (buffer, block % blocksBetweenHits == 0 ? hits : none);
            due += period;
            std::this_thread::sleep_until (due);
        }
    }

    VelmorinAudioProcessor& processor;
    juce::MidiBuffer hits;
    std::atomic<bool> running { true };
    std::thread thread;
};

int ignoreXError (Display*, XErrorEvent*) { return 0; }

void putOnScreen (juce::Component& window)
{
    // An application has the framework's quiet handler; Xlib's own would end
    // the process on the first harmless error.
    XSetErrorHandler (ignoreXError);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
}

void measureMessageLoop (benchmark::State& state)
{
    runMessageLoopFor (settleMs);
    for (auto _ : state)
    {
        const auto process = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const auto messageThread = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const auto wall = std::chrono::steady_clock::now();
        runMessageLoopFor (measureMs);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wall).count();
        state.counters["process_pct"] = 100.0 * (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - process) / seconds;
        state.counters["message_thread_pct"] = 100.0 * (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - messageThread) / seconds;
    }
}

void BM_OpenWindowCpu (benchmark::State& state)
{
    VelmorinAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    putOnScreen (*editor);

    std::unique_ptr<SoundingParts> sounding;
    if (state.range (0) != 0)
        sounding = std::make_unique<SoundingParts> (processor, SoundingParts::Notes::everyPart);

    measureMessageLoop (state);

    sounding.reset();
    processor.editorBeingDeleted (editor.get());
}
BENCHMARK (BM_OpenWindowCpu)->ArgName ("sounding")->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

void setParameter (VelmorinAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void BM_OpenWindowSequencerCpu (benchmark::State& state)
{
    VelmorinAudioProcessor processor;
    const auto inVelocityLane = state.range (0) == 1, showsChain = state.range (0) == 2;
    PatternBank::Pattern everyStep;
    everyStep.length = 16;
    for (int part = 0; part < PatternBank::numParts; ++part)
        for (int s = 0; s < everyStep.length; ++s)
            everyStep.setStep (part, s, Step { true, false, false, { 100, {}, (std::uint8_t) (10 + (part * 16 + s) % 117), 0 } });
    PatternChain::Entries chain;
    for (int entry = 0; entry < 16; ++entry)
        chain.add ({ entry % PatternBank::numPatterns, 1 });
    for (int pattern = 0; pattern < (showsChain ? PatternBank::numPatterns : 1); ++pattern)
        processor.patterns.set (pattern, everyStep);
    processor.patterns.chain.set (chain);
    setParameter (processor, ParameterIds::chain, showsChain ? 1.0f : 0.0f);
    setParameter (processor, ParameterIds::pattern, 0.0f);
    setParameter (processor, ParameterIds::stepRate, 2.0f); // 1/16
    setParameter (processor, ParameterIds::tempo, 120.0f);
    setParameter (processor, ParameterIds::sequencerOn, 1.0f);
    processor.setFreeRunning (true);

    processor.editorShowsPatterns = true;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    putOnScreen (*editor);
    auto* window = dynamic_cast<VelmorinAudioProcessorEditor*> (editor.get());
    if (window != nullptr && inVelocityLane)
        window->getMainComponent().getPatternView().showLane (StepLanes::Lane::velocity);
    if (window != nullptr && showsChain)
        window->getMainComponent().getPatternView().showChain (true);

    auto sounding = std::make_unique<SoundingParts> (processor, SoundingParts::Notes::none);
    measureMessageLoop (state);
    if (window == nullptr || ! window->getMainComponent().getPatternView().isShowing())
        state.SkipWithError ("the window does not show the pattern view");
    else if (! processor.sequencer.isPlaying())
        state.SkipWithError ("the sequencer did not play");

    sounding.reset();
    processor.editorBeingDeleted (editor.get());
}
BENCHMARK (BM_OpenWindowSequencerCpu)->ArgName ("lane")->Arg (0)->Arg (1)->Arg (2)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();

void BM_EmptyWindowCpu (benchmark::State& state)
{
    juce::Component window;
    window.setSize (860, 630);
    window.setOpaque (true);
    putOnScreen (window);
    measureMessageLoop (state);
}
BENCHMARK (BM_EmptyWindowCpu)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
}
