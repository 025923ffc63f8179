// Pixels of the toolkit's drawings, on the real controls, drawn by the software renderer.

#include "DrawingTestHelpers.h"
#include "gui/KnobControl.h"
#include "gui/NSLookAndFeel.h"

#include <cmath>

// The track ring is only 2 pixels wide: its pixels are partly covered at the edges.
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected) { return drawing::near (actual, expected, 6); }

namespace
{
// The expected colours are worked out from the look's background and then compared with single
// pixels of a snapshot. The value fill, the pointer and the centre mark are translucent layers of
// partColour, so what the tests expect there is a blend over the shade beneath.
const juce::Colour partColour (0xffe08970);
const juce::Colour background (0xff343434); // the look's Slider::backgroundColourId
const juce::Colour track = background.brighter (0.1f);
// With 0x34 = 52 per channel, body comes to 52 / 1.3 = 40 and cap to 52 / 1.1 = 47. They are 7
// apart, just beyond the tolerance of 6, so mixing them up still fails.
const juce::Colour body = background.darker (0.3f);
const juce::Colour cap = background.darker (0.1f);

struct KnobFixture : ::testing::Test
{
    KnobFixture()
    {
        knob.setLookAndFeel (&look);
        knob.setColour (juce::Slider::rotarySliderFillColourId, partColour);
        knob.setRange (0.0, 1.0);
        knob.setBounds (0, 0, 60, 60);
    }

    // A component only refers to its look and does not own it, so the link is cut before the
    // members are destroyed.
    ~KnobFixture() override { knob.setLookAndFeel (nullptr); }

    // The pixel on the track ring (radius 26 to 28 around the centre 30, 30) at
    // an angle in turns of the circle, clockwise from the top.
    static juce::Point<int> onRing (double turns)
    {
        const auto angle = turns * juce::MathConstants<double>::twoPi;
        // Radius 27 is the middle of the ring. At 0.75 turns the sine is -1 and the cosine 0,
        // which gives the leftmost pixel (3, 30); the cosine is subtracted because y grows
        // downwards.
        return { (int) std::floor (30.0 + 27.0 * std::sin (angle)), (int) std::floor (30.0 - 27.0 * std::cos (angle)) };
    }

    nvks::gui::NSLookAndFeel look;
    nvks::gui::KnobControl knob;
};
}

TEST_F (KnobFixture, TrackBodyCapPointerAndValueFill)
{
    // The part colour laid over the bare track: alpha 204 is 80 % for an enabled knob, 102 is half
    // of that for a disabled one.
    const auto filled = [] (int alpha) { return track.overlaidWith (partColour.withAlpha ((juce::uint8) alpha)); };

    struct Case { const char* what; bool enabled; juce::Point<int> point; juce::Colour expected; };
    const Case cases[] = {
        // Value at the middle of the travel: filled from the start (lower left) to the top.
        { "filled track, left", true, onRing (0.75), filled (204) },
        { "unfilled track, right", true, onRing (0.25), track },
        { "body, top", true, { 30, 6 }, body },
        { "cap, centre", true, { 30, 31 }, cap },
        { "pointer, straight up", true, { 29, 17 }, cap.overlaidWith (partColour.withAlpha ((juce::uint8) 204)) },
        { "pointer, right half", true, { 30, 17 }, cap.overlaidWith (partColour.withAlpha ((juce::uint8) 204)) },
        { "outside the knob", true, { 1, 1 }, juce::Colours::transparentBlack },
        // Disabled: only the value and the pointer fade.
        { "disabled fill", false, onRing (0.75), filled (102) },
        { "disabled track", false, onRing (0.25), track },
        { "disabled body", false, { 30, 6 }, body },
        { "disabled cap", false, { 30, 31 }, cap },
        { "disabled pointer", false, { 29, 17 }, cap.overlaidWith (partColour.withAlpha ((juce::uint8) 102)) },
    };

    knob.setValue (0.5);
    for (const auto& c : cases)
    {
        knob.setEnabled (c.enabled);
        const auto image = drawing::snapshot (knob);
        EXPECT_TRUE (near (image.getPixelAt (c.point.x, c.point.y), c.expected)) << c.what;
    }
}

TEST_F (KnobFixture, BipolarKnobFillsFromTheTop)
{
    struct Case { double value; double turns; bool filled; };
    // For 0.4 the fill starts at the pointer, somewhere between 0.75 and 0.97 turns, and ends at
    // the top; 0.6 mirrors it. At 0.5 the two points lie just off the top, where a stray fill
    // would show first.
    const Case cases[] = {
        { 0.4, 0.97, true },  // left of the middle: from the pointer up to the top
        { 0.4, 0.03, false },
        { 0.4, 0.75, false },
        { 0.6, 0.03, true },  // right of the middle: from the top to the pointer
        { 0.6, 0.97, false },
        { 0.6, 0.25, false },
        { 0.5, 0.98, false }, // exactly the middle: nothing
        { 0.5, 0.02, false },
    };

    knob.getProperties().set ("bipolar", true);
    for (const auto& c : cases)
    {
        knob.setValue (c.value);
        const auto point = onRing (c.turns);
        const auto expected = c.filled ? track.overlaidWith (partColour.withAlpha ((juce::uint8) 204)) : track;
        EXPECT_TRUE (near (drawing::snapshot (knob).getPixelAt (point.x, point.y), expected))
            << "value " << c.value << " at " << c.turns << " turns";
    }

    // The knob's own "bipolar" of 0 draws from the start angle, as a plain knob.
    knob.getProperties().set ("bipolar", 0);
    knob.setValue (0.4);
    // At 0.4 this same point was bare in the bipolar cases, so a fill here tells the two modes
    // apart.
    const auto start = onRing (0.75);
    EXPECT_TRUE (near (drawing::snapshot (knob).getPixelAt (start.x, start.y),
                       track.overlaidWith (partColour.withAlpha ((juce::uint8) 204))));
}

TEST (LinearSliderDrawing, RandomRangeBarAndVerticalSlider)
{
    nvks::gui::NSLookAndFeel look;
    nvks::gui::KnobControl slider;
    slider.setLookAndFeel (&look);
    slider.setRandomRangeStyle (partColour);
    slider.setRange (-1.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 60, 12);

    // Asked of the slider after setBounds, as positions depend on its size; the points then follow
    // the slider's own layout. The cast drops the fraction to get a pixel column.
    const auto thumbX = (int) slider.getPositionOfValue (0.5);
    const auto centreX = (int) slider.getPositionOfValue (0.0);
    struct Case { const char* what; juce::Point<int> point; juce::Colour expected; };
    // The rows tell the layers apart: the centre mark shows at y = 5 but not at 4, the thumb
    // reaches above the groove to y = 2, and its shadow is in the last row, y = 11.
    const Case cases[] = {
        { "groove, left", { 10, 4 }, juce::Colours::black },
        { "groove, lower row", { 10, 7 }, juce::Colours::black },
        { "above the groove", { 10, 2 }, juce::Colours::transparentBlack },
        { "centre mark", { centreX, 5 }, juce::Colours::black.overlaidWith (partColour.withAlpha ((juce::uint8) 153)) },
        { "groove under the centre mark", { centreX, 4 }, juce::Colours::black },
        { "thumb", { thumbX, 2 }, partColour },
        { "thumb in the groove", { thumbX, 5 }, partColour },
        { "thumb shadow, bottom row", { thumbX, 11 }, juce::Colours::black.withAlpha ((juce::uint8) 204) },
        { "beside the thumb", { thumbX + 3, 2 }, juce::Colours::transparentBlack },
    };

    const auto image = drawing::snapshot (slider);
    for (const auto& c : cases)
        EXPECT_TRUE (near (image.getPixelAt (c.point.x, c.point.y), c.expected)) << c.what;

    // Any other linear style draws nothing.
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBounds (0, 0, 12, 60);
    const auto vertical = drawing::snapshot (slider);
    // A snapshot starts out fully transparent, so alpha 0 in each pixel means that nothing was
    // painted.
    for (int y = 0; y < vertical.getHeight(); ++y)
        for (int x = 0; x < vertical.getWidth(); ++x)
            ASSERT_EQ (vertical.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

    slider.setLookAndFeel (nullptr);
}

TEST (ButtonDrawing, PressedIsDarkerHoverChangesNothing)
{
    nvks::gui::NSLookAndFeel look;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 40, 20);
    const juce::Colour face (0xff2d2d2d);

    struct Case { const char* what; juce::Button::ButtonState state; bool enabled; juce::Colour expected; };
    // The face is 45 per channel and the pressed one 45 / 1.4 = 32, well outside the tolerance, so
    // a press that looked like the normal state would fail.
    const Case cases[] = {
        { "normal", juce::Button::buttonNormal, true, face },
        { "hover", juce::Button::buttonOver, true, face },
        { "pressed", juce::Button::buttonDown, true, face.darker (0.4f) },
        // Half transparent over its own black shadow.
        { "disabled", juce::Button::buttonNormal, false, juce::Colours::black.overlaidWith (face.withMultipliedAlpha (0.5f)) },
    };

    for (const auto& c : cases)
    {
        // JUCE works out a button's state afresh when its enablement changes, so the wanted state
        // is set afterwards or it could be lost.
        button.setEnabled (c.enabled);
        button.setState (c.state);
        const auto image = drawing::snapshot (button);
        EXPECT_TRUE (near (image.getPixelAt (20, 10), c.expected)) << c.what;
        // Rounded corners, no outline.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << c.what;
    }

    button.setLookAndFeel (nullptr);
}

TEST (ComboBoxDrawing, SquareCornersInsideAPropertyPanel)
{
    nvks::gui::NSLookAndFeel look;
    const juce::Colour face (0xff2d2d2d);

    juce::Value value (juce::var (1));
    juce::ChoicePropertyComponent property (value, "Mode", { "One", "Two" }, { 1, 2 });
    // Set on the property only: a component without a look of its own takes its parent's, so the
    // box inside gets it too.
    property.setLookAndFeel (&look);
    property.setBounds (0, 0, 300, 25);
    juce::ComboBox* inPanel = nullptr;
    for (auto* child : property.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            inPanel = box;
    ASSERT_NE (inPanel, nullptr);

    juce::ComboBox standalone;
    standalone.setLookAndFeel (&look);

    for (auto* box : { inPanel, &standalone })
    {
        box->setBounds (box->getX(), box->getY(), 120, 24);
        const auto image = drawing::snapshot (*box);
        // The property's box must fill its corner pixel with the face colour, while the free one
        // leaves it partly clear; the middle looks the same in both.
        const auto square = box == inPanel;
        if (square)
            EXPECT_TRUE (near (image.getPixelAt (0, 0), face));
        else
            EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 200);
        EXPECT_TRUE (near (image.getPixelAt (60, 12), face)) << (square ? "in panel" : "standalone");
    }

    // The box in the panel needs no reset of its own, as it only inherited the look.
    property.setLookAndFeel (nullptr);
    standalone.setLookAndFeel (nullptr);
}
