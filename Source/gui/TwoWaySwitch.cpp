#include "TwoWaySwitch.h"

namespace nvks::gui
{
namespace
{
// The chosen half is lit in the toolkit's value colour.
const juce::Colour lit (0xff2660a4);
}

TwoWaySwitch::TwoWaySwitch (const juce::String& firstText, const juce::String& secondText)
    : first (firstText), second (secondText)
{
    first.setConnectedEdges (juce::Button::ConnectedOnRight);
    second.setConnectedEdges (juce::Button::ConnectedOnLeft);
    for (auto [button, index] : { std::pair { &first, 0 }, std::pair { &second, 1 } })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
        button->setWantsKeyboardFocus (false);
        button->setColour (juce::TextButton::buttonOnColourId, lit);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->onClick = [this, clickedIndex = index] { clicked (clickedIndex); };
        addAndMakeVisible (*button);
    }
    first.setToggleState (true, juce::dontSendNotification);
}

void TwoWaySwitch::setChosen (int index)
{
    chosen = index == 0 ? 0 : 1;
    half (chosen).setToggleState (true, juce::dontSendNotification);
}

void TwoWaySwitch::clicked (int index)
{
    // A click on the chosen half leaves it chosen and changes nothing.
    if (index == chosen)
        return;
    chosen = index;
    if (onChange != nullptr)
        onChange (index);
}

void TwoWaySwitch::resized()
{
    const auto halfWidth = getWidth() / 2;
    first.setBounds (0, 0, halfWidth, getHeight());
    second.setBounds (halfWidth, 0, getWidth() - halfWidth, getHeight());
}
}
