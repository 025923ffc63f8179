// What keeping the window open costs: opening it, a timer tick with nothing
// changed, and a full paint on the software renderer at scale 1 and 2.

#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// Keeps an editor open for one scope. The destructor body runs before the members are destroyed,
// so the processor is told while the editor still exists. The processor must outlive this object.
struct OpenEditor
{
    // The caller owns the editor that createEditorIfNeeded() returns; if it were of another type,
    // the cast would leave the pointer null.
    explicit OpenEditor (VelmorinAudioProcessor& p)
        : processor (p), editor (dynamic_cast<VelmorinAudioProcessorEditor*> (p.createEditorIfNeeded())) {}
    ~OpenEditor() { processor.editorBeingDeleted (editor.get()); }

    VelmorinAudioProcessor& processor;
    std::unique_ptr<VelmorinAudioProcessorEditor> editor;
};

void BM_EditorConstruction (benchmark::State& state)
{
    VelmorinAudioProcessor processor;
    for (auto _ : state)
    {
        // Closed again at the end of each pass, so the time includes destruction. Without that,
        // createEditorIfNeeded() would hand back the open editor instead of building one.
        OpenEditor open (processor);
        benchmark::DoNotOptimize (open.editor.get());
    }
}
BENCHMARK (BM_EditorConstruction)->Unit (benchmark::kMillisecond);

void BM_QuietTimerTick (benchmark::State& state)
{
    VelmorinAudioProcessor processor;
    OpenEditor open (processor);
    auto& main = open.editor->getMainComponent();
    main.timerCallback(); // names and texts are current from here on
    for (auto _ : state)
        main.timerCallback();
}
BENCHMARK (BM_QuietTimerTick)->Unit (benchmark::kMicrosecond);

void BM_FullPaint (benchmark::State& state)
{
    VelmorinAudioProcessor processor;
    // Levels differ by part, from 0 for the first to about 1.1 for the last.
    for (int part = 0; part < 12; ++part)
        processor.partLevels[(size_t) part] = 0.1f * (float) part;

    OpenEditor open (processor);
    const auto scale = (int) state.range (0);
    // At scale 2 this is 1720 by 1260, four times the pixels of scale 1. The image below takes its
    // size from the editor, so the resize comes first.
    open.editor->setSize (860 * scale, 630 * scale);
    juce::Image image (juce::Image::ARGB, open.editor->getWidth(), open.editor->getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Paints the child components too; false keeps the editor's own alpha in effect.
        open.editor->paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_FullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
}
