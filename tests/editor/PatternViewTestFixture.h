// The pattern view's tests share this: an open window showing the view, a
// processor that plays through a fake host, presses and drags at points of the
// window, and steps as short texts.

#pragma once

#include "MainComponentTestHelpers.h"

#include <string>

using namespace window_testing;
using namespace testing_helpers;
using drawing::near;
using Flag = PatternBank::Flag;

namespace
{
const juce::Colour background (0xff191919), lit (0xff2660a4);
const juce::Colour emptyCell (0xff2a2a2a), emptyBeatCell (0xff333333);

struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// What a step holds, as a short text for readable failures: "-", "T", "TA", "TF", "TAF".
std::string stepText (const PatternBank& bank, int pattern, int part, int step)
{
    std::string text;
    for (auto [flag, letter] : { std::pair { Flag::trigger, 'T' }, std::pair { Flag::accent, 'A' }, std::pair { Flag::fill, 'F' } })
        if (bank.getStep (pattern, part, step, flag))
            text += letter;
    return text.empty() ? "-" : text;
}

// Runs the action of the menu item with this text.
inline bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().isEnabled && it.getItem().action != nullptr)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

struct PatternViewTest : PresetFolderTest
{
    PatternViewTest()
    {
        // The start-up kit may bring patterns and settings of its own.
        processor.patterns.clear();
        const std::pair<const char*, float> defaults[] { { ParameterIds::sequencerOn, 0.0f }, { ParameterIds::pattern, 0.0f },
                                                         { ParameterIds::stepRate, 2.0f }, { ParameterIds::swing, 50.0f },
                                                         { ParameterIds::fillRate, 2.0f }, { ParameterIds::tempo, 120.0f } };
        for (auto [id, value] : defaults)
            setPlainValue (processor, id, value);
        processor.setPlayHead (&host);
        processor.prepareToPlay (48000.0, blockSize);
        processor.undoManager.clearUndoHistory();
    }

    ~PatternViewTest() override { processor.setPlayHead (nullptr); }

    // An open window showing the pattern view.
    struct Window : OpenEditor
    {
        explicit Window (VelmorinAudioProcessor& p) : OpenEditor (p)
        {
            if (! main().showsPatterns())
                click (half (1));
            main().timerCallback();
        }

        juce::TextButton& half (int index) { return *dynamic_cast<juce::TextButton*> (find (main(), withTitle (index == 0 ? "Show Sound" : "Show Pattern"))); }
        juce::Component& grid() { return *find (main(), withTitle ("Pattern Grid")); }
        // On screen, with the keys in the grid.
        juce::Component& focusedGrid()
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            grid().grabKeyboardFocus();
            runPendingMessages();
            return grid();
        }
        juce::TextButton& button (const juce::String& title) { return *dynamic_cast<juce::TextButton*> (find (main(), withTitle (title))); }
        juce::Slider& box (const juce::String& title) { return *dynamic_cast<juce::Slider*> (find (main(), withTitle (title))); }
        PatternView& view() { return main().getPatternView(); }
        void tick() { main().timerCallback(); }
    };

    static juce::Point<int> cellCentre (int part, int shownStep) { return PatternView::cellArea (part, shownStep).getCentre(); }

    // A press and release at a point of the window, with these buttons and keys.
    static void press (MainComponent& main, juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto* target = main.getComponentAt (at);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (&main, at).toFloat();
        target->mouseDown (mouseEventAt (*target, local, local, mods));
        target->mouseUp (mouseEventAt (*target, local, local, mods));
    }

    // A press at the first point, a drag through the others and a release.
    static void drag (MainComponent& main, std::initializer_list<juce::Point<int>> points)
    {
        auto* target = main.getComponentAt (*points.begin());
        ASSERT_NE (target, nullptr);
        const auto start = target->getLocalPoint (&main, *points.begin()).toFloat();
        target->mouseDown (mouseEventAt (*target, start, start));
        for (auto point : points)
            target->mouseDrag (mouseEventAt (*target, target->getLocalPoint (&main, point).toFloat(), start));
        target->mouseUp (mouseEventAt (*target, target->getLocalPoint (&main, *(points.end() - 1)).toFloat(), start));
    }

    // Renders blocks of 500 samples: 12 blocks make a step at 120 BPM and 1/16.
    // While the host plays, its position runs on from where it is.
    void render (int blocks)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        for (int i = 0; i < blocks; ++i)
        {
            if (hostPlays)
            {
                host.info.setIsPlaying (true);
                host.info.setBpm (120.0);
                host.info.setPpqPosition (hostPosition);
                hostPosition += blockSize * 2.0 / 48000.0;
            }
            else
            {
                host.info = {};
            }
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
    }

    std::string step (int pattern, int part, int s) const { return stepText (processor.patterns, pattern, part, s); }

    static constexpr int blockSize = 500;
    VelmorinAudioProcessor processor;
    FakePlayHead host;
    bool hostPlays = false;
    double hostPosition = 0.0;
};
}
