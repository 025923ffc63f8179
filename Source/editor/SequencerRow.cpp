#include "SequencerRow.h"

#include "PluginProcessor.h"
#include "editor/ValueBox.h"
#include "sequencer/PatternBank.h"

namespace
{
const juce::Colour lit (0xff2660a4); // the toolkit's value colour

// A caption and its value box.
struct Place
{
    const char* caption;
    juce::Rectangle<int> captionArea, box;
};
const Place lengthPlace { "LENGTH", { 10, 288, 52, 28 }, { 64, 292, 40, 20 } };
const Place sequencerPlaces[] { { "STEP RATE", { 116, 288, 70, 28 }, { 188, 292, 52, 20 } },
                                { "SWING", { 252, 288, 44, 28 }, { 298, 292, 58, 20 } },
                                { "FILL RATE", { 368, 288, 66, 28 }, { 436, 292, 36, 20 } },
                                { "TEMPO", { 484, 288, 48, 28 }, { 534, 292, 64, 20 } } };
const char* const sequencerBoxIds[] { ParameterIds::stepRate, ParameterIds::swing, ParameterIds::fillRate, ParameterIds::tempo };
const char* const sequencerBoxTitles[] { "Step Rate", "Swing", "Fill Rate", "Tempo" };
}

//==============================================================================
// "MIDI" in a box of the value boxes' kind, outlined as something to take hold
// of: dragged out of the window, it carries the shown pattern.
class SequencerRow::MidiHandle : public DragOutSource
{
public:
    MidiHandle()
    {
        setTitle ("Drag Pattern As MIDI");
        // Not the framework's dragging hand: on Linux it decodes that one from
        // a GIF, and its GIF decoder indexes out of bounds.
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (lit);
        g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("MIDI", getLocalBounds(), juce::Justification::centred, false);
    }

private:
    const juce::Font font { 10.0f };
};

//==============================================================================
SequencerRow::SequencerRow (juce::Component& view, ParameterAttachments& attachments, juce::ChangeListener* learnManager)
    : lengthBox (std::make_unique<ValueBox>()), midiHandle (std::make_unique<MidiHandle>())
{
    lengthBox->setTitle ("Pattern Length");
    lengthBox->setRange (1.0, PatternBank::maxSteps, 1.0);
    lengthBox->setDoubleClickReturnValue (true, PatternBank::defaultLength);
    lengthBox->onDragStart = [this] { lengthDragging = true; lengthDragStarted = false; };
    lengthBox->onDragEnd = [this] { lengthDragging = false; };
    // A drag's lengths share the undo step its first one began.
    lengthBox->onValueChange = [this]
    {
        if (onLengthChanged != nullptr)
            onLengthChanged (juce::roundToInt (lengthBox->getValue()), ! lengthDragging || ! lengthDragStarted);
        lengthDragStarted = lengthDragging;
    };
    view.addAndMakeVisible (*lengthBox);

    for (size_t i = 0; i < sequencerBoxes.size(); ++i)
    {
        auto& box = sequencerBoxes[i] = std::make_unique<ValueBox>();
        box->setTitle (sequencerBoxTitles[i]);
        velmorin::bindMappable (view, *box, attachments, sequencerBoxIds[i], learnManager);
    }
    sequencerBoxes[1]->setTextValueSuffix (" %");

    midiHandle->fileToDrag = [this] { return midiFileToDrag != nullptr ? midiFileToDrag() : juce::File(); };
    view.addAndMakeVisible (*midiHandle);

    pageSwitch.half (0).setTitle ("Steps 1 To 16");
    pageSwitch.half (1).setTitle ("Steps 17 To 32");
    pageSwitch.onChange = [this] (int index)
    {
        if (onPageChosen != nullptr)
            onPageChosen (index);
    };
    view.addAndMakeVisible (pageSwitch);

    edit.setTitle ("Pattern Edit Menu");
    edit.setWantsKeyboardFocus (false);
    edit.setColour (juce::TextButton::buttonOnColourId, lit);
    edit.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    edit.onClick = [this]
    {
        if (onEditClicked != nullptr)
            onEditClicked();
    };
    view.addAndMakeVisible (edit);
}

SequencerRow::~SequencerRow() = default;

void SequencerRow::layOut()
{
    lengthBox->setBounds (lengthPlace.box);
    for (size_t i = 0; i < sequencerBoxes.size(); ++i)
        sequencerBoxes[i]->setBounds (sequencerPlaces[i].box);
    midiHandle->setBounds (605, 292, 28, 20);
    pageSwitch.setBounds (640, 290, 110, 24);
    edit.setBounds (770, 290, 80, 24);
}

void SequencerRow::paintCaptions (juce::Graphics& g) const
{
    g.setColour (juce::Colours::white);
    g.setFont (captionFont);
    for (const auto& place : sequencerPlaces)
        g.drawText (place.caption, place.captionArea, juce::Justification::centredRight, false);
    g.drawText (lengthPlace.caption, lengthPlace.captionArea, juce::Justification::centredRight, false);
}

void SequencerRow::showLength (int length)
{
    lengthBox->setValue (length, juce::dontSendNotification);
}

void SequencerRow::showPages (int numPages, int page)
{
    pageSwitch.half (1).setEnabled (numPages > 1);
    pageSwitch.setChosen (page);
}
