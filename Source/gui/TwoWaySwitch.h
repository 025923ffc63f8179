#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nvks::gui
{
// Two joined text buttons of which one is chosen, drawn lit: SOUND | PATTERN,
// or the pages of a long pattern. A click on the other half chooses it and
// calls onChange; the owner may also choose without a notification.
class TwoWaySwitch : public juce::Component
{
public:
    TwoWaySwitch (const juce::String& firstText, const juce::String& secondText);

    void setChosen (int index); // 0 or 1; no notification
    int getChosen() const noexcept { return chosen; }

    juce::TextButton& half (int index) noexcept { return index == 0 ? first : second; }

    std::function<void (int index)> onChange;

    void resized() override;

private:
    void clicked (int index);

    juce::TextButton first, second;
    int chosen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoWaySwitch)
};
}
