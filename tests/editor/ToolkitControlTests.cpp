// The toolkit's controls through the real component tree: icon buttons,
// the multi-icon toggle, the Alt-click learn menu, note names and logos.

#include "DrawingTestHelpers.h"
#include "MessageLoop.h"
#include "PluginProcessor.h"
#include "editor/LogoComponent.h"
#include "editor/MIDIMappableControls.h"
#include "editor/NoteValueControl.h"
#include "gui/IconButtonControl.h"
#include "gui/MultiIconToggleControl.h"
#include "gui/NSLookAndFeel.h"

#include "GuiResources.h"

using drawing::near;
using testing_helpers::runMessageLoop;

namespace
{
// Differs from lookOnColour, so a test can tell whether an icon got its colour from its owner or
// from the look.
const juce::Colour partColour (0xffe08970);
// The on colour expected under NSLookAndFeel, written out by value; it has to change along with
// the look's.
const juce::Colour lookOnColour (0xff2660a4);

// Renders the button anew on each call, so the pixel shows its state at that moment. The icons
// used with it are white squares, whose colour can be read in the middle.
juce::Colour iconCentre (juce::Component& button)
{
    return drawing::snapshot (button).getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
}

// JUCE delivers change messages from the message loop, so the count stands still until the loop
// runs. A counter has to be removed from its broadcaster before it goes out of scope.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Alt and the left button are held unless alt is false. The position also serves as the press
// position, so an event carries no drag distance of its own; the slider measures a drag from the
// press it remembers.
juce::MouseEvent altClickAt (juce::Component& component, juce::Point<float> position, bool alt = true)
{
    const auto mods = (alt ? juce::ModifierKeys::altModifier : 0) | juce::ModifierKeys::leftButtonModifier;
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (mods),
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}
}

// The looks are set on the parent, since the buttons have none of their own and inherit it. Each
// button goes through press, toggle and look change in turn.
TEST (IconButtonControl, OnImageWhilePressedOrOnAndThroughLookChanges)
{
    nvks::gui::NSLookAndFeel look;
    juce::Component parent;

    // One button with both icons white (the look's colour goes in), one whose
    // second icon the owner recoloured to the part colour before construction.
    auto recoloured = drawing::whiteSquare();
    // Has to come before the move below, which leaves this pointer empty. With no white left in
    // the icon, the look's colour finds nothing to replace.
    recoloured->replaceColour (juce::Colours::white, partColour);
    nvks::gui::IconButtonControl plain (drawing::whiteSquare(), drawing::whiteSquare());
    nvks::gui::IconButtonControl coloured (drawing::whiteSquare(), std::move (recoloured));

    for (auto* button : { &plain, &coloured })
    {
        parent.addAndMakeVisible (button);
        button->setBounds (0, 0, 30, 30);
    }

    juce::LookAndFeel_V4 otherLook;
    // Unlike both other colours, so the last check cannot pass on an icon still tinted by the
    // first look.
    otherLook.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff10c020));

    struct Case { const char* what; nvks::gui::IconButtonControl* button; juce::Colour pressed; juce::Colour afterLookChange; };
    const Case cases[] = {
        { "white second icon", &plain, lookOnColour, juce::Colour (0xff10c020) },
        { "recoloured second icon", &coloured, partColour, partColour },
    };

    for (const auto& c : cases)
    {
        auto& button = *c.button;
        // The round before left the second look set.
        parent.setLookAndFeel (&look);

        // Push button: the on image only while held down.
        button.setState (juce::Button::buttonNormal);
        EXPECT_TRUE (near (iconCentre (button), juce::Colours::white)) << c.what;
        button.setState (juce::Button::buttonDown);
        EXPECT_TRUE (near (iconCentre (button), c.pressed)) << c.what;
        button.setState (juce::Button::buttonNormal);
        EXPECT_TRUE (near (iconCentre (button), juce::Colours::white)) << c.what;

        // Toggle: the on image while on.
        button.setToggleState (true, juce::dontSendNotification);
        // The button is not held down here, so the on image can only come from the toggle state.
        EXPECT_TRUE (near (iconCentre (button), c.pressed)) << c.what;
        // Off again, so that the on image after the look change comes from the press alone.
        button.setToggleState (false, juce::dontSendNotification);

        parent.setLookAndFeel (&otherLook);
        // By now the plain icon has been drawn in the first look's colour. It still has to take on
        // the second one's, while the recoloured icon keeps the part colour.
        button.setState (juce::Button::buttonDown);
        EXPECT_TRUE (near (iconCentre (button), c.afterLookChange)) << c.what;
        button.setState (juce::Button::buttonNormal);
    }

    // otherLook was declared last and so is destroyed first, while the parent still exists and
    // would point to it.
    parent.setLookAndFeel (nullptr);
}

// A click goes from the button to the parameter and the icon index together. A host change takes
// the longer way: parameter, then state tree, then the toggle when refreshFromParameter is called.
TEST (MultiIconToggleControl, ClicksStepThroughTheParameterAndHostChangesShowAtRefresh)
{
    VelmorinAudioProcessor processor;
    const juce::String id = "D_Filter_Mode";
    auto* parameter = processor.parameters.getParameter (id);
    // The tree, which the toggle reads, follows its parameters on a timer.
    const auto setFromHost = [&] (float mode)
    {
        // Parameters take host values from 0 to 1, so the mode number is converted first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (mode));
        // Without this wait a refresh could still read the old mode from the tree. Comparing
        // floats exactly works because the modes are small whole numbers.
        testing_helpers::runMessageLoopUntil (2000, [&]
        {
            return (float) processor.parameters.getParameterAsValue (id).getValue() == mode;
        });
    };
    // Set before the toggle is built, so the first click leads from 0 to 1.
    setFromHost (0.0f);

    nvks::gui::MultiIconToggleControl toggle (processor.parameters, id);
    // The order matters, as an icon's position is the parameter value it stands for: 0 for the
    // first, 3 for the last.
    for (const auto* name : { "icon_lpf_svg", "icon_hpf_svg", "icon_bpf_svg", "icon_notch_svg" })
    {
        int size = 0;
        const auto* data = GuiResources::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        toggle.addIcon (data, (size_t) size);
    }
    toggle.setColourAndSync (partColour);
    toggle.setBounds (0, 0, 24, 24);

    auto* button = dynamic_cast<juce::Button*> (toggle.getChildComponent (0));
    ASSERT_NE (button, nullptr);

    // With four icons the fourth click wraps from 3 back to 0.
    for (const auto expected : { 1, 2, 3, 0 })
    {
        // triggerClick only posts the click, so the queue has to run before the results can be
        // checked.
        button->triggerClick();
        testing_helpers::runPendingMessages();
        EXPECT_EQ ((int) processor.parameters.getRawParameterValue (id)->load(), expected);
        EXPECT_EQ (toggle.getIndex(), expected);
    }

    // A change from the host shows at the next refresh, not before.
    setFromHost (2.0f);
    // The tree already holds 2, since setFromHost waited for it; the 0 shows that the toggle does
    // not follow by itself.
    EXPECT_EQ (toggle.getIndex(), 0);
    toggle.refreshFromParameter();
    EXPECT_EQ (toggle.getIndex(), 2);

    // Without a parameter, clicks still step through the icons and write nothing.
    nvks::gui::MultiIconToggleControl unbound (processor.parameters, "No_Such_Parameter");
    unbound.addIcon (drawing::whiteSquareSvg(), std::strlen (drawing::whiteSquareSvg()));
    unbound.addIcon (drawing::whiteSquareSvg(), std::strlen (drawing::whiteSquareSvg()));
    unbound.setColourAndSync (partColour);
    dynamic_cast<juce::Button*> (unbound.getChildComponent (0))->triggerClick();
    testing_helpers::runPendingMessages();
    // Two icons and one click: the index goes from 0 to 1.
    EXPECT_EQ (unbound.getIndex(), 1);
}

// Mouse events go straight to the controls, and the menus are worked by key presses sent to the
// modal component. First comes which controls open a menu, then each choice, then dismissal, and
// last a control that is deleted under its open menu.
TEST (MIDIMappableControls, AltClickOpensTheLearnMenuAndAChoiceBroadcastsOnce)
{
    nvks::gui::NSLookAndFeel look;
    // A popup menu opens in a window of its own and not inside the test's window, so the look is
    // set for the whole desktop.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
    const velmorin::MappableControlFactory factory { partColour };

    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    auto knob = factory.makeKnob();
    auto unboundKnob = factory.makeKnob();
    auto toggle = factory.makeIconButton (drawing::whiteSquareSvg(), std::strlen (drawing::whiteSquareSvg()));
    // Only this knob gets a parameter id. The second one stays without, to show that it then
    // behaves as an ordinary slider even with Alt held.
    knob->paramID = "C_Cutoff";
    for (auto* control : std::initializer_list<juce::Component*> { knob.get(), unboundKnob.get(), toggle.get() })
        window.addAndMakeVisible (control);
    knob->setBounds (0, 0, 40, 40);
    unboundKnob->setBounds (50, 0, 40, 40);
    toggle->setBounds (100, 0, 30, 30);

    // Factory settings, before any attachment.
    EXPECT_EQ (knob->getMinimum(), 0.0);
    EXPECT_EQ (knob->getMaximum(), 1.0);
    EXPECT_EQ (knob->getInterval(), 0.001);
    EXPECT_TRUE (toggle->getClickingTogglesState());

    struct Case { const char* what; juce::Component* control; bool opensMenu; };
    // The toggle has no parameter id either and still opens the menu; the id decides for the knobs
    // only.
    const Case cases[] = {
        { "bound knob", knob.get(), true },
        { "unbound knob", unboundKnob.get(), false },
        { "toggle without parameter", toggle.get(), true },
    };

    for (const auto& c : cases)
    {
        auto* slider = dynamic_cast<juce::Slider*> (c.control);
        // The middle of the range leaves room for the drag of 60 pixels upwards to change the
        // value.
        if (slider != nullptr)
            slider->setValue (0.5, juce::dontSendNotification);

        // Lies inside the 40 pixel knobs and the 30 pixel toggle alike, so one point serves all
        // cases.
        const juce::Point<float> centre (15.0f, 20.0f);
        c.control->mouseDown (altClickAt (*c.control, centre));
        if (slider != nullptr)
        {
            // A drag after the press moves the value only when no menu opened.
            c.control->mouseDrag (altClickAt (*c.control, centre.translated (0.0f, -60.0f)));
            c.control->mouseUp (altClickAt (*c.control, centre.translated (0.0f, -60.0f)));
            // Two yes-or-no values are compared, which covers both outcomes: the value stays at
            // 0.5 with a menu and must leave it without one.
            EXPECT_EQ (slider->getValue() == 0.5, c.opensMenu) << c.what;
        }
        else
        {
            // The Alt press that opens the menu must not switch the toggle as well.
            EXPECT_FALSE (toggle->getToggleState()) << c.what;
        }
        // The menu window opens at once; checked before the loop runs, as a
        // window manager may take it away again.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.opensMenu) << c.what;
        // Lets the dismissed menu finish closing before the next control is pressed.
        runMessageLoop (20);
    }

    // Choosing an item through the open menu sets its flag and broadcasts once.
    struct Choice { int downPresses; bool velmorin::MIDITarget::*flag; bool velmorin::MIDITarget::*other; };
    // One press of the down key highlights the first item, which assigns; two presses reach the
    // second, which clears. The member pointers name the flag that must be set and the one that
    // must stay false.
    for (const auto& choice : { Choice { 1, &velmorin::MIDITarget::assignRequested, &velmorin::MIDITarget::clearRequested },
                                Choice { 2, &velmorin::MIDITarget::clearRequested, &velmorin::MIDITarget::assignRequested } })
    {
        ChangeCounter counter;
        // The round before left one flag set, which would spoil the checks of this one.
        knob->assignRequested = knob->clearRequested = false;
        knob->addChangeListener (&counter);
        knob->mouseDown (altClickAt (*knob, { 20.0f, 20.0f }));

        // An open popup menu is the current modal component, so keys can be handed to it without
        // keyboard focus.
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);
        for (int i = 0; i < choice.downPresses; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The choice comes back through the message loop and not from keyPressed itself.
        testing_helpers::runMessageLoopUntil (2000, [&] { return counter.count > 0; });
        runMessageLoop (50); // and no second message

        EXPECT_TRUE ((*knob).*(choice.flag));
        EXPECT_FALSE ((*knob).*(choice.other));
        EXPECT_EQ (counter.count, 1);
        // The counter ends with this round while the knob lives on, so it must not stay
        // registered.
        knob->removeChangeListener (&counter);
    }

    // Dismissed without a choice: nothing set, nothing sent.
    ChangeCounter counter;
    knob->assignRequested = knob->clearRequested = false;
    knob->addChangeListener (&counter);
    knob->mouseDown (altClickAt (*knob, { 20.0f, 20.0f }));
    juce::PopupMenu::dismissAllActiveMenus();
    // Gives a message sent by mistake the time to arrive and be counted.
    runMessageLoop (50);
    EXPECT_FALSE (knob->assignRequested || knob->clearRequested);
    EXPECT_EQ (counter.count, 0);
    knob->removeChangeListener (&counter);

    // A menu still open when its control goes does nothing when chosen later.
    toggle->mouseDown (altClickAt (*toggle, { 10.0f, 10.0f }));
    toggle.reset();
    // The menu may also have closed together with its control; both outcomes are accepted.
    if (auto* menu = juce::Component::getCurrentlyModalComponent())
    {
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    // Runs whatever the choice has posted. There is no value to compare: the callback only has to
    // get by without the deleted toggle.
    runMessageLoop (100);
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoop (20);

    // The look is local to this test and must not remain the desktop's default after it is
    // destroyed.
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

// Unlike the multi-icon toggle, this control needs no wait for the state tree: updateText is
// called right after the parameter is set and has to show the new value.
TEST (NoteValueControl, ShowsTheParameterAsANoteName)
{
    VelmorinAudioProcessor processor;
    const juce::String id = "E_Carrier_Note";
    auto* parameter = processor.parameters.getParameter (id);
    velmorin::NoteValueControl control (processor, id, partColour);
    control.setBounds (0, 0, 40, 16);

    EXPECT_EQ (control.getText(), "") << "nothing before the owner's first refresh";

    struct Case { int note; const char* text; };
    // The octave is note / 12 - 1 in whole numbers: 60 gives 5 - 1 = 4, and 127 gives 10 - 1 = 9
    // with a remainder of 7, which is G.
    for (const auto& c : { Case { 0, "C-1" }, Case { 36, "C2" }, Case { 60, "C4" }, Case { 127, "G9" } })
    {
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) c.note));
        control.updateText();
        EXPECT_EQ (control.getText(), c.text);
    }

    // One step past either end of the range 0 to 127 gives an empty text.
    EXPECT_EQ (midiNoteName (128), "");
    EXPECT_EQ (midiNoteName (-1), "");

    // Black inside, the name in the part colour one pixel in.
    const auto image = drawing::snapshot (control);
    EXPECT_TRUE (near (image.getPixelAt (0, 0), juce::Colours::black));
    bool sawPartColour = false;
    // Leaves out the outermost pixels of the 40 x 16 control. Letters are anti-aliased against the
    // black, so the colour match is much looser than for the corner, and one matching pixel is
    // enough.
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 39; ++x)
            sawPartColour = sawPartColour || near (image.getPixelAt (x, y), partColour, 40);
    EXPECT_TRUE (sawPartColour);
}

TEST (LogoComponent, AlignedInsideItsBoundsKeepingProportions)
{
    // A 20 x 10 logo that fills its canvas.
    const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
                      R"(<rect x="0" y="0" width="20" height="10" fill="#ffffff"/></svg>)";

    struct Case { int alignment; int width; int height; juce::Rectangle<int> expected; };
    // In 100 x 30 the height limits the scale to 30 / 10 = 3, so the logo is 60 x 30 and the 40
    // spare pixels go left, right or half to each side. In 40 x 100 the width limits it to 2,
    // giving 40 x 20 with 40 spare rows above and below.
    const Case cases[] = {
        { velmorin::LogoComponent::right, 100, 30, { 40, 0, 60, 30 } },   // touches the right edge
        { velmorin::LogoComponent::left, 100, 30, { 0, 0, 60, 30 } },
        { velmorin::LogoComponent::centred, 100, 30, { 20, 0, 60, 30 } },
        { velmorin::LogoComponent::right, 40, 100, { 0, 40, 40, 20 } },   // vertically centred
    };

    for (const auto& c : cases)
    {
        velmorin::LogoComponent logo (svg, std::strlen (svg));
        logo.setAlignment (c.alignment);
        logo.setBounds (0, 0, c.width, c.height);
        const auto image = drawing::snapshot (logo);

        // Grows into the bounding box of the pixels that are more than half opaque, so faint edges
        // do not widen it. If nothing is drawn it stays empty and the comparison fails.
        juce::Rectangle<int> drawn;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    drawn = drawn.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : drawn.getUnion ({ x, y, 1, 1 });
        EXPECT_EQ (drawn, c.expected) << "alignment " << c.alignment;
    }
}

// Goes through the list compiled into the program, so an added icon is checked without a change
// here.
TEST (GuiResources, EveryIconAndLogoParsesToWhiteArtwork)
{
    for (int i = 0; i < GuiResources::namedResourceListSize; ++i)
    {
        const juce::String name = GuiResources::namedResourceList[i];
        // Resources with another ending are not vector artwork for this test and are passed over.
        if (! name.endsWith ("_svg"))
            continue;

        int size = 0;
        const auto* data = GuiResources::getNamedResource (name.toRawUTF8(), size);
        auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        // An image that cannot be parsed gives null, and the checks below would dereference it.
        ASSERT_NE (drawable, nullptr) << name;
        // Artwork can parse without errors and still contain nothing to draw.
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;

        // Recolouring white must change it: that is how the part colours get in.
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::white, partColour)) << name;
    }
}
