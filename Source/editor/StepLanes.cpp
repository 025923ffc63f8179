#include "StepLanes.h"

namespace StepLanes
{
namespace
{
using Type = StepCondition::Type;

const juce::Colour emptyCell (0xff2a2a2a), emptyBeatCell (0xff333333);

// Where a nudge's tick stands: the centre for none, near the edges for the most.
int nudgeX (juce::Rectangle<int> cell, int nudge, int tickWidth)
{
    const auto reach = cell.getWidth() / 2 - tickWidth;
    return cell.getCentreX() - tickWidth / 2 + juce::roundToInt ((float) (reach * nudge) / (float) StepValues::maxNudge);
}
}

juce::String nameOf (Lane lane)
{
    switch (lane)
    {
        case Lane::trig: return "TRIG";
        case Lane::velocity: return "VELOCITY";
        case Lane::chance: return "CHANCE";
        case Lane::nudge: return "NUDGE";
        case Lane::condition: return "CONDITION";
        case Lane::morph: return "MORPH";
    }
    return {};
}

std::optional<Range> rangeOf (Lane lane)
{
    switch (lane)
    {
        case Lane::velocity: return Range { StepValues::minVelocity, StepValues::maxVelocity, 100, 1.0f, 8 };
        case Lane::chance: return Range { StepValues::minChance, StepValues::maxChance, StepValues::maxChance, 1.0f, 5 };
        case Lane::nudge: return Range { -StepValues::maxNudge, StepValues::maxNudge, 0, 4.0f, 1 };
        case Lane::morph: return Range { StepValues::noMorph, StepValues::maxMorph, StepValues::noMorph, 1.0f, 5 };
        case Lane::trig:
        case Lane::condition: break;
    }
    return std::nullopt;
}

int valueOf (Lane lane, const StepValues& values)
{
    switch (lane)
    {
        case Lane::velocity: return values.velocity;
        case Lane::chance: return values.chance;
        case Lane::nudge: return values.nudge;
        case Lane::morph: return values.morph;
        case Lane::trig:
        case Lane::condition: break;
    }
    return 0;
}

void setValue (Lane lane, StepValues& values, int value)
{
    const auto range = rangeOf (lane);
    if (! range.has_value())
        return;
    value = juce::jlimit (range->min, range->max, value);
    switch (lane)
    {
        case Lane::velocity: values.velocity = (std::uint8_t) value; break;
        case Lane::chance: values.chance = (std::uint8_t) value; break;
        case Lane::nudge: values.nudge = (std::int8_t) value; break;
        case Lane::morph: values.morph = (std::int8_t) value; break;
        case Lane::trig:
        case Lane::condition: break;
    }
}

int valueAfterKey (Lane lane, const StepValues& values, int direction)
{
    const auto value = valueOf (lane, values);
    if (lane == Lane::morph && value == StepValues::noMorph && direction > 0)
        return 0;
    return value + direction * rangeOf (lane)->keyStep;
}

juce::String valueText (Lane lane, const StepValues& values)
{
    switch (lane)
    {
        case Lane::velocity: return juce::String (values.velocity);
        case Lane::chance: return juce::String (values.chance) + " %";
        case Lane::nudge: return (values.nudge > 0 ? "+" : "") + juce::String (values.nudge);
        case Lane::condition: return shortText (values.condition);
        case Lane::morph: return values.morph == StepValues::noMorph ? "KNOB" : juce::String (values.morph) + " %";
        case Lane::trig: break;
    }
    return {};
}

juce::Array<StepCondition> conditionsInOrder()
{
    juce::Array<StepCondition> conditions { StepCondition {} };
    for (int b = 2; b <= StepCondition::maxPasses; ++b)
        for (int a = 1; a <= b; ++a)
            conditions.add (*StepCondition::ratio (a, b));
    for (const auto type : { Type::fill, Type::notFill, Type::first, Type::notFirst, Type::prev, Type::notPrev })
        conditions.add (StepCondition { type, 1, 1 });
    return conditions;
}

juce::String shortText (const StepCondition& condition)
{
    switch (condition.type)
    {
        case Type::always: return {};
        case Type::ratio: return condition.toText();
        case Type::fill: return "FILL";
        case Type::notFill: return "!FILL";
        case Type::first: return "1ST";
        case Type::notFirst: return "!1ST";
        case Type::prev: return "PRE";
        case Type::notPrev: return "!PRE";
    }
    return {};
}

Colours coloursOf (juce::Colour part, bool onBeat)
{
    return { part.withMultipliedBrightness (0.7f), part.withBrightness (1.0f), onBeat ? emptyBeatCell : emptyCell };
}

int barHeight (Lane lane, const StepValues& values, int cellHeight)
{
    const auto proportion = lane == Lane::velocity ? (float) values.velocity / (float) StepValues::maxVelocity
                            : lane == Lane::morph  ? (float) values.morph / (float) StepValues::maxMorph
                                                   : (float) values.chance / (float) StepValues::maxChance;
    return juce::jmax (1, juce::roundToInt ((float) cellHeight * proportion));
}

void paintTrigCell (juce::Graphics& g, juce::Rectangle<int> area, const Step& step, const Colours& colours)
{
    // A quieter step is a dimmer cell; an accent plays at full velocity.
    auto colour = step.accent ? colours.accent : colours.trigger;
    if (! step.accent && step.values.velocity < 100)
        colour = colour.withMultipliedBrightness (0.45f + 0.55f * (float) step.values.velocity / 100.0f);

    // A step that will not always play is filled only as far as its chance,
    // the rest a shade of its colour.
    auto filled = area;
    if (step.values.chance < StepValues::maxChance)
    {
        g.setColour (colours.empty.overlaidWith (colour.withAlpha (0.35f)));
        g.fillRect (area);
        filled = area.withTop (area.getBottom() - barHeight (Lane::chance, step.values, area.getHeight()));
    }
    g.setColour (colour);
    g.fillRect (filled);

    if (step.accent)
    {
        g.setColour (colours.accent.brighter (0.8f));
        g.fillRect (area.withHeight (3));
    }
    if (step.fill)
    {
        // Three strokes across the middle of the cell: the step rolls.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 150));
        for (int i = -1; i <= 1; ++i)
            g.fillRect (area.getCentreX() - 1 + 5 * i, area.getY() + 5, 2, area.getHeight() - 8);
    }
    if (step.values.condition.type != Type::always)
    {
        // A corner cut white: the step plays only on its condition.
        juce::Path corner;
        const auto right = (float) area.getRight(), top = (float) area.getY();
        corner.addTriangle (right - 7.0f, top, right, top, right, top + 7.0f);
        g.setColour (juce::Colours::white);
        g.fillPath (corner);
    }
    if (step.values.nudge != 0)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (nudgeX (area, step.values.nudge, 2), area.getBottom() - 3, 2, 3);
    }
    if (step.values.morph != StepValues::noMorph)
    {
        // A thin bar up the left edge, as high as the step's morph.
        const auto height = barHeight (Lane::morph, step.values, area.getHeight());
        g.setColour (juce::Colours::white);
        g.fillRect (area.getX(), area.getBottom() - height, 2, height);
    }
}

void paintValueCell (juce::Graphics& g, juce::Rectangle<int> area, Lane lane, const Step& step, const Colours& colours,
                     const juce::Font& font)
{
    const auto colour = step.accent ? colours.accent : colours.trigger;
    g.setColour (colours.trigger.withMultipliedBrightness (0.4f));
    g.fillRect (area);
    switch (lane)
    {
        case Lane::velocity:
        case Lane::chance:
            g.setColour (colour);
            g.fillRect (area.withTop (area.getBottom() - barHeight (lane, step.values, area.getHeight())));
            break;
        case Lane::morph:
            if (step.values.morph == StepValues::noMorph)
            {
                // A dash across the middle: the hit follows the knob.
                g.setColour (colours.trigger);
                g.fillRect (area.getCentreX() - 6, area.getCentreY() - 1, 12, 2);
            }
            else
            {
                g.setColour (colour);
                g.fillRect (area.withTop (area.getBottom() - barHeight (lane, step.values, area.getHeight())));
            }
            break;
        case Lane::nudge:
            g.setColour (colours.trigger);
            g.fillRect (area.getCentreX(), area.getY(), 1, area.getHeight());
            g.setColour (colours.accent.brighter (0.6f));
            g.fillRect (nudgeX (area, step.values.nudge, 4), area.getY(), 4, area.getHeight());
            break;
        case Lane::condition:
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText (shortText (step.values.condition), area, juce::Justification::centred, false);
            break;
        case Lane::trig: break;
    }
}
}
