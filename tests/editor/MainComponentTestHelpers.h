#pragma once

#include "DrawingTestHelpers.h"
#include "MessageLoop.h"
#include "StateTestHelpers.h"
#include "editor/PluginEditor.h"

#include <functional>

namespace window_testing
{
enum class Depth { children, all };

// The first component below `root` (depth first, in child order) that matches.
inline juce::Component* find (juce::Component& root, const std::function<bool (juce::Component&)>& matches, Depth depth = Depth::all)
{
    for (auto* child : root.getChildren())
    {
        if (matches (*child))
            return child;
        if (depth == Depth::all)
            if (auto* found = find (*child, matches))
                return found;
    }
    return nullptr;
}

// Every matching component below `root`, sorted left to right.
inline std::vector<juce::Component*> findAll (juce::Component& root, const std::function<bool (juce::Component&)>& matches,
                                              Depth depth = Depth::all)
{
    std::vector<juce::Component*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (matches (*child))
                found.push_back (child);
            if (depth == Depth::all)
                walk (*child);
        }
    };
    walk (root);
    std::stable_sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
    return found;
}

inline auto withId (const juce::String& id) { return [id] (juce::Component& c) { return c.getComponentID() == id; }; }
inline auto withTitle (const juce::String& title) { return [title] (juce::Component& c) { return c.getTitle() == title; }; }

inline auto withText (const juce::String& text)
{
    return [text] (juce::Component& c)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            return label->getText() == text;
        if (auto* button = dynamic_cast<juce::TextButton*> (&c))
            return button->getButtonText() == text;
        return false;
    };
}

// The main menu button is the only icon button without a title.
inline bool isMenuButton (juce::Component& c)
{
    return dynamic_cast<nvks::gui::IconButtonControl*> (&c) != nullptr && c.getTitle().isEmpty();
}

// Where a click at `point` of the main component lands: the frontmost
// component that takes the mouse there.
inline juce::Component* clickTarget (juce::Component& main, juce::Point<int> point)
{
    return main.getComponentAt (point);
}

inline void click (juce::Button& button)
{
    button.triggerClick();
    testing_helpers::runPendingMessages();
}

// An open editor of a processor, closed as a host would close it.
struct OpenEditor
{
    explicit OpenEditor (VelmorinAudioProcessor& p)
        : processor (p), editor (dynamic_cast<VelmorinAudioProcessorEditor*> (p.createEditorIfNeeded()))
    {
    }

    ~OpenEditor()
    {
        processor.editorBeingDeleted (editor.get());
    }

    MainComponent& main() { return editor->getMainComponent(); }

    VelmorinAudioProcessor& processor;
    std::unique_ptr<VelmorinAudioProcessorEditor> editor;
};

inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt,
                                      juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downAt, now, 1, false };
}

// A vertical drag over a knob, as the mouse would make it.
inline void dragVertically (juce::Component& knob, float distance)
{
    const juce::Point<float> start (knob.getWidth() / 2.0f, knob.getHeight() / 2.0f);
    knob.mouseDown (mouseEventAt (knob, start, start));
    knob.mouseDrag (mouseEventAt (knob, start.translated (0.0f, distance), start));
    knob.mouseUp (mouseEventAt (knob, start.translated (0.0f, distance), start));
}

// The middle of a part's pad, in the main component.
inline juce::Point<int> padOf (int part) { return { 4 + 71 * part + 35, 320 + 166 }; }

// A press and release of the mouse on whatever takes clicks at `point`.
inline void mouseDownAt (juce::Component& main, juce::Point<int> point)
{
    auto* target = clickTarget (main, point);
    ASSERT_NE (target, nullptr);
    const auto local = target->getLocalPoint (&main, point).toFloat();
    target->mouseDown (mouseEventAt (*target, local, local));
    target->mouseUp (mouseEventAt (*target, local, local));
    testing_helpers::runPendingMessages();
}

// A controller's value through the audio callback, as a host delivers it.
inline void sendController (VelmorinAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
    processor.processBlock (buffer, midi);
}

// An Alt-click on a control at `at`, then the learn menu's ASSIGN TO LAST CC.
inline ::testing::AssertionResult assignLastControllerByAltClick (juce::Component& control, juce::Point<float> at)
{
    control.mouseDown (mouseEventAt (control, at, at, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
    auto* menu = juce::Component::getCurrentlyModalComponent();
    if (menu == nullptr)
        return ::testing::AssertionFailure() << "the learn menu did not open";
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    testing_helpers::runMessageLoopUntil (2000, [] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    testing_helpers::runPendingMessages();
    return ::testing::AssertionSuccess();
}

// Takes note of every area of a component, its children included, asked to be
// repainted: a repaint reaches the component's cached image before its window.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate ({ 0, 0, 860, 630 }); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        repainted.add (area.toString());
        return true;
    }
    void releaseResources() override {}

    juce::StringArray repainted;
};
}
