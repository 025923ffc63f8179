#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velmorin
{
// One embedded vector logo, fitted into the bounds with its proportions kept.
class LogoComponent : public juce::Component
{
public:
    enum Alignment { left = 0, right = 1, centred = 2 };

    LogoComponent (const void* svgData, size_t size);

    void setAlignment (int newAlignment) { alignment = newAlignment; }

    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<juce::Drawable> logo;
    int alignment = centred;
    float opacity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoComponent)
};
}
