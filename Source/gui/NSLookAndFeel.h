#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nvks::gui
{
// The toolkit's dark look: its colour table, 12-point fonts and the drawing of
// knobs, horizontal sliders, buttons, combo boxes, value bubbles and tooltips.
// A slider whose component property "bipolar" converts to the integer 1 is
// drawn as centred.
class NSLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NSLookAndFeel();

    // Takes clicks and draws nothing: the buttons of an IncDecButtons slider.
    class TransparentButton : public juce::TextButton
    {
    public:
        TransparentButton() : juce::TextButton (juce::String()) {}
        void paint (juce::Graphics&) override {}
    };

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    static bool isBipolar (const juce::Component&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NSLookAndFeel)
};
}
