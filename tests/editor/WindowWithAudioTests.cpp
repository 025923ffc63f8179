// The window used while another thread renders and automates, as in a DAW:
// pads, the window's polling of every control, kit and sound loads, the
// randomiser, MORPH's knob and menu, and a sample export on its own thread. Run under ThreadSanitizer
// by `make test-tsan`; in the plain build it checks that everything still
// arrives where it should.

#include "MainComponentTestHelpers.h"

#include <atomic>
#include <thread>

using namespace window_testing;
using namespace testing_helpers;

namespace
{
struct WindowWithAudio : PresetFolderTest
{
};
}

TEST_F (WindowWithAudio, UsedWhileAnotherThreadRendersAndAutomates)
{
    VelmorinAudioProcessor processor;
    processor.seedRandomGenerators (11);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread audio ([&]
    {
        // What a host's automation moves from its audio thread.
        auto* cutoff = processor.parameters.getParameter ("C_Cutoff");
        auto* level = processor.parameters.getParameter ("E_Level");
        auto* morph = processor.parameters.getParameter (ParameterIds::morph);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 256);
        for (int block = 0; running; ++block)
        {
            juce::MidiBuffer midi;
            if (block % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block / 16 % 12, (juce::uint8) 90), 0);
            cutoff->setValueNotifyingHost ((float) (block % 100) / 100.0f);
            level->setValueNotifyingHost (0.5f + (float) (block % 10) / 40.0f);
            if (block % 2 == 0)
                morph->setValueNotifyingHost ((float) (block % 50) / 50.0f);
            processor.processBlock (buffer, midi);
            loudest = juce::jmax (loudest.load(), buffer.getMagnitude (0, 256));
            ++blocks;
        }
    });

    juce::TemporaryFile exportFolder;
    const juce::ScopeGuard removeExport { [&] { exportFolder.getFile().deleteRecursively(); } };
    for (int opening = 0; opening < 2; ++opening)
    {
        OpenEditor open (processor);
        auto& main = open.main();
        ASSERT_NE (open.editor, nullptr);

        // The export renders from its own copy of the state while everything
        // below goes on.
        if (opening == 0)
            main.exportKitTo (exportFolder.getFile());

        for (int round = 0; round < 12; ++round)
        {
            mouseDownAt (main, padOf (round));
            main.kitMenuChosen (1 + round % 3);
            auto* panel = main.getPanel (round);
            ASSERT_NE (panel, nullptr);
            panel->soundMenuChosen (1 + 13 * round);
            panel->selectRandomSound();
            click (*dynamic_cast<juce::Button*> (find (main, withText ("PARAM"))));
            // The knob turned while the host automates it too, and B changed.
            dragVertically (*find (main, withId (ParameterIds::morph)), round % 2 == 0 ? -40.0f : 40.0f);
            main.morphKitChosen (1 + round % 4);
            if (round % 3 == 0)
                processor.soundsBActions.swap();
            runMessageLoop (MainComponent::timerPeriodMs + 10); // the window polls every control
        }

        if (opening == 0)
        {
            runMessageLoopUntil (120000, [&] { return main.getExportProgress()->hasFinished(); });
            EXPECT_TRUE (exportFolder.getFile().getChildFile ("Leftfield_Kit/Leftfield_Kit.sfz").existsAsFile());
        }
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (loudest.load(), 0.0f);
}
