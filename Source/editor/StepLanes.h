#pragma once

#include "sequencer/Step.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// What the pattern grid shows of each step, lane by lane: TRIG draws the flags
// with marks for the other values, a value lane one value of every set step.
// Drawing and the values' ranges only; the grid does the editing.
namespace StepLanes
{
enum class Lane { trig, velocity, chance, nudge, condition, morph };
constexpr Lane allLanes[] { Lane::trig, Lane::velocity, Lane::chance, Lane::nudge, Lane::condition, Lane::morph };

juce::String nameOf (Lane);

// The value a drag edits in the velocity, chance, nudge and morph lanes, as an
// int. A step's morph of none (it follows the knob) is the value just below 0,
// so a drag to the bottom and a double-click (to the standard) reach it.
struct Range
{
    int min, max, standard;
    float pixelsPerUnit; // how far a drag moves for one unit
    int keyStep;         // how far a key moves
};
std::optional<Range> rangeOf (Lane);
int valueOf (Lane, const StepValues&);
void setValue (Lane, StepValues&, int value); // clamped to the lane's range
// The value a key's step up or down leads to; from none, up goes to 0.
int valueAfterKey (Lane, const StepValues&, int direction);
juce::String valueText (Lane, const StepValues&); // "96", "40 %", "+3", "1:4", "60 %", "KNOB" (no morph)

// The conditions in the order the CONDITION lane's menu and keys go through
// them, and how a cell names one: "", "1:4", "FILL", "!FILL", "1ST", "!1ST", "PRE", "!PRE".
juce::Array<StepCondition> conditionsInOrder();
juce::String shortText (const StepCondition&);

struct Colours
{
    juce::Colour trigger, accent, empty;
};
Colours coloursOf (juce::Colour part, bool onBeat);

// A set step's cell in a lane; an unset one is `empty` in every lane.
void paintTrigCell (juce::Graphics&, juce::Rectangle<int> cell, const Step&, const Colours&);
void paintValueCell (juce::Graphics&, juce::Rectangle<int> cell, Lane, const Step&, const Colours&, const juce::Font&);

// The height of a bar for a velocity, chance or morph (at least 1), in a cell this high.
int barHeight (Lane, const StepValues&, int cellHeight);
}
