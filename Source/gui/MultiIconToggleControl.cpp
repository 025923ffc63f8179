#include "MultiIconToggleControl.h"

namespace nvks::gui
{
MultiIconToggleControl::MultiIconToggleControl (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    : parameterID (id), parameters (tree), plainValue (tree.getRawParameterValue (id))
{
    addAndMakeVisible (button);
    button.onClick = [this] { advance(); };
    button.setWantsKeyboardFocus (false);
}

void MultiIconToggleControl::addIcon (const void* svgData, size_t size)
{
    icons.push_back (juce::Drawable::createFromImageData (svgData, size));
}

void MultiIconToggleControl::setColourAndSync (const juce::Colour& colour)
{
    for (auto& icon : icons)
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::white, colour);

    if (const auto value = indexFromParameter())
        index = *value;
}

void MultiIconToggleControl::refreshFromParameter()
{
    if (updating)
        return;

    if (const auto value = indexFromParameter(); value && *value != index)
    {
        index = *value;
        repaint (button.getBounds());
    }
}

std::optional<int> MultiIconToggleControl::indexFromParameter()
{
    // The parameter itself, not the tree's copy of it, which follows only on
    // the tree's timer (up to half a second when idle).
    if (plainValue == nullptr)
        return std::nullopt;

    const auto candidate = (int) plainValue->load (std::memory_order_relaxed);
    if (candidate < 0 || candidate >= (int) icons.size())
        return std::nullopt;
    return candidate;
}

void MultiIconToggleControl::advance()
{
    updating = true;
    index = index + 1 < (int) icons.size() ? index + 1 : 0;

    auto value = parameters.getParameterAsValue (parameterID);
    if (! value.getValue().isVoid())
        value = index;

    updating = false;
    repaint (button.getBounds());
}

void MultiIconToggleControl::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);

    if (index < (int) icons.size() && icons[(size_t) index] != nullptr)
        icons[(size_t) index]->drawWithin (g, button.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void MultiIconToggleControl::resized()
{
    button.setBounds (getLocalBounds());
}
}
