/*
 * Builds one part's sound panel, lays it out on a fixed grid and turns its clicks into preset,
 * randomiser and menu actions. The constructor creates the controls, binds those that edit a
 * parameter to an id made from the part index, and ends with setSize, which runs resized once
 * everything exists. Knobs sit in one list with their cells, where resized, paint and refresh look
 * them up by parameter. refresh switches between frequency and note controls and updates the sound
 * name. Presets chosen from the bar or the menu go through soundPresets and finish in
 * playChosenSound.
 */
#include "SynthEngineComponent.h"

#include "editor/Labels.h"
#include "editor/MainComponent.h"
#include "editor/PresetMenu.h"

#include "GuiResources.h"

namespace
{
const juce::Colour background (0xff191919);
const juce::Colour frameColour1 (0xff191919), frameColour2 (0xff191919);
const char* const sectionTitles[] = { "OSC", "FILTER", "AMP ENV", "PITCH ENV", "OUT" };

constexpr int sectionWidth = 170, sectionHeight = 270, sectionTop = 45;
constexpr int cellWidth = 85, cellHeight = 125;

juce::Rectangle<int> sectionFrame (int section) { return { 5 + sectionWidth * section, sectionTop, sectionWidth, sectionHeight }; }

juce::Rectangle<int> knobIn (juce::Rectangle<int> cell) { return { cell.getX() + 22, cell.getY() + 42, 40, 40 }; }
// Shares its centre with knobIn, 42 right and 62 down in the cell (30 + 12 and 22 + 20, 50 + 12
// and 42 + 20), so a toggle lines up with the knobs beside it.
juce::Rectangle<int> toggleIn (juce::Rectangle<int> cell) { return { cell.getX() + 30, cell.getY() + 50, 24, 24 }; }
juce::Rectangle<int> labelOver (juce::Rectangle<int> knob) { return { knob.getX() - 18, knob.getY() - 26, 77, 22 }; }
juce::Rectangle<int> rangeUnder (juce::Rectangle<int> cell, juce::Rectangle<int> knob) { return { cell.getX() + 4, knob.getBottom() + 2, 77, 10 }; }

juce::Point<int> centreOf (const juce::Component& c) { return { c.getX() + c.getWidth() / 2, c.getY() + c.getHeight() / 2 }; }

// A line between two controls' centres, kept clear of the controls themselves.
void drawConnector (juce::Graphics& g, const juce::Component& from, const juce::Component& to, float startGap, float endGap)
{
    const juce::Line<float> line (centreOf (from).toFloat(), centreOf (to).toFloat());
    // The gaps are cut to the line's length, so close controls give an empty line instead of one
    // running backwards: with a length of 40 and gaps of 30 and 30, start is 30, end is cut to 10
    // and both points fall at 30.
    const auto start = juce::jmin (line.getLength(), startGap);
    const auto end = juce::jmin (line.getLength() - start, endGap);
    g.drawLine (juce::Line<float> (line.getPointAlongLine (start), line.getPointAlongLine (line.getLength() - end)), 1.0f);
}

void drawSection (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, const juce::String& title)
{
    g.setColour (juce::Colours::black);
    g.fillRect (r);
    g.setColour (frameColour1);
    g.fillRect (r.reduced (1));
    g.setColour (frameColour2);
    g.fillRect (r.reduced (2));
    g.setColour (background.darker (0.2f));
    // The title band covers 28 rows inside the two-pixel frame; the accent line is then drawn on
    // its last row, over the left half of the inner width, 83 pixels in a section 170 wide.
    g.fillRect (r.getX() + 2, r.getY() + 2, juce::jmax (0, r.getWidth() - 4), 28);
    g.setColour (colour);
    g.fillRect (r.getX() + 2, r.getY() + 29, juce::jmax (0, r.getWidth() - 4) / 2, 1);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (title, r.getX() + 6, r.getY() + 6, r.getWidth() - 4, 20, juce::Justification::centredLeft, true);
}
}

// Keeps the processor, attachments, listener and look and feel by reference or pointer without
// owning them, so they have to outlive the panel. Controls are only created here; their places
// come from resized.
SynthEngineComponent::SynthEngineComponent (VelmorinAudioProcessor& p, int partIndex, const juce::Colour& colour,
                                            ParameterAttachments& windowAttachments, juce::ChangeListener* listener,
                                            juce::LookAndFeel* transparent)
    : processor (p),
      part (partIndex),
      partColour (colour),
      ccListener (listener),
      transparentLook (transparent),
      attachments (windowAttachments),
      soundPresets (partIndex, p.parameters, p.randomizer, p.factorySounds, p.soundNames)
{
    // Offsetting the seed by the part index gives the parts different seeds, for example 100 and
    // 103 for parts 0 and 3. Without a seed soundPresets keeps the state it was constructed with.
    if (const auto seed = p.getRandomSeed())
        soundPresets.setSeed (*seed + partIndex);

    // OSC
    addKnob (PartParam::carrierFreq, "Carrier Frequency", "CARRIER", " Hz", false, 0, 0, 0);
    addKnob (PartParam::modulatorFreq, "Modulator Frequency", "MOD", " Hz", false, 0, 1, 0);
    addKnob (PartParam::fmDepth, "FM Amount", "FM", " %", false, 0, 0, 1);
    addKnob (PartParam::oscillatorFeedback, "Oscillator Feedback", "FEED", " %", false, 0, 1, 1);

    tunedMode = makeToggle (GuiResources::musicnote_svg, GuiResources::musicnote_svgSize, PartParam::tunedMode, "Oscillator Quantized Mode");

    // The items go in before the box is attached, since a combo box can only select an item it
    // has. Unlike the controls that go through bind, this one is not given ccListener.
    feedbackMode.addItemList ({ "MODE 1", "MODE 2" }, 1);
    feedbackMode.setTitle ("Oscillator Feedback Mode");
    addAndMakeVisible (feedbackMode);
    attachments.addComboBox (feedbackMode, partParameterIdString (PartParam::oscillatorFeedbackMode, part));

    // Shown instead of the frequencies in tuned mode; the first refresh decides.
    carrierNote = std::make_unique<velmorin::NoteValueControl> (processor, partParameterIdString (PartParam::carrierNote, part), partColour);
    modulatorNote = std::make_unique<velmorin::NoteValueControl> (processor, partParameterIdString (PartParam::modulatorNote, part), partColour);
    carrierNote->setTitle ("Carrier Note");
    modulatorNote->setTitle ("Modulator Note");
    // Like every attached control, named after its parameter.
    carrierNote->setComponentID (partParameterIdString (PartParam::carrierNote, part));
    modulatorNote->setComponentID (partParameterIdString (PartParam::modulatorNote, part));
    for (auto* note : { carrierNote.get(), modulatorNote.get() })
    {
        note->attach (attachments);
        addChildComponent (*note);
    }

    carrierCents = factory.makeKnob();
    modulatorCents = factory.makeKnob();
    for (auto [knob, param, title] : { std::tuple { carrierCents.get(), PartParam::carrierCents, "Carrier Fine Tune" },
                                       std::tuple { modulatorCents.get(), PartParam::modulatorCents, "Modulator Fine Tune" } })
    {
        knob->setTitle (title);
        bind (*knob, partParameterIdString (param, part));
        knob->getProperties().set ("bipolar", true);
        knob->setTextValueSuffix (" cents");
        knob->setVisible (false);
    }
    carrierNoteRange = makeRangeSlider (partParameterIdString (PartParam::carrierNoteProb, part), "Carrier Note Random");
    modulatorNoteRange = makeRangeSlider (partParameterIdString (PartParam::modulatorNoteProb, part), "Modulator Note Random");
    carrierNoteRange->setVisible (false);
    modulatorNoteRange->setVisible (false);

    // FILTER
    addKnob (PartParam::cutoff, "Cutoff", "CUT", " Hz", false, 1, 0, 0);
    addKnob (PartParam::resonance, "Resonance", "RES", " %", false, 1, 1, 0);
    filterMode = std::make_unique<nvks::gui::MultiIconToggleControl> (processor.parameters, partParameterIdString (PartParam::filterMode, part));
    filterMode->setTitle ("Filter Mode");
    filterMode->setComponentID (partParameterIdString (PartParam::filterMode, part));
    filterMode->addIcon (GuiResources::icon_lpf_svg, GuiResources::icon_lpf_svgSize);
    filterMode->addIcon (GuiResources::icon_hpf_svg, GuiResources::icon_hpf_svgSize);
    filterMode->addIcon (GuiResources::icon_bpf_svg, GuiResources::icon_bpf_svgSize);
    filterMode->addIcon (GuiResources::icon_notch_svg, GuiResources::icon_notch_svgSize);
    filterMode->setColourAndSync (partColour);
    addAndMakeVisible (*filterMode);
    filterModeLabel = makePanelLabel ("MODE");
    addKnob (PartParam::filterModDepth, "Cutoff Envelope Depth", "A < ENV > P", " %", true, 1, 0, 1);

    // AMP ENV
    addKnob (PartParam::ampEnvAttack, "Amp Envelope Attack", "ATT", " ms", false, 2, 0, 0);
    addKnob (PartParam::ampEnvRelease, "Amp Envelope Release", "REL", " ms", false, 2, 1, 0);
    addKnob (PartParam::ampEnvAttackCurve, "Amp Envelope Attack Snap", "ATT SNAP", "", false, 2, 0, 1);
    addKnob (PartParam::ampEnvReleaseCurve, "Amp Envelope Release Snap", "REL SNAP", "", false, 2, 1, 1);

    // PITCH ENV
    addKnob (PartParam::pitchEnvRelease, "Pitch Envelope Release", "REL", " ms", false, 3, 0, 0);
    pitchLoop = makeToggle (GuiResources::Loop_svg, GuiResources::Loop_svgSize, PartParam::pitchEnvLoop, "Pitch Envelope Loop");
    addKnob (PartParam::pitchEnvReleaseCurve, "Pitch Envelope Release Snap", "SNAP", "", false, 3, 0, 1);
    addKnob (PartParam::pitchEnvDepth, "Pitch Envelope Amount", "DEPTH", " %", false, 3, 1, 1);

    // OUT
    addKnob (PartParam::drive, "Drive", "DRIVE", "", false, 4, 0, 0);
    addKnob (PartParam::triggerProbability, "Trigger Probability", "TRIG PROB", " %", false, 4, 1, 0);
    addKnob (PartParam::velocityRandomAmount, "Velocity Random Amount", "RANDOM", " %", false, 4, 0, 1);
    velocityTracking = makeToggle (GuiResources::Velocity_svg, GuiResources::Velocity_svgSize, PartParam::velocityTracking, "Velocity");

    // Item ids start at 1 because JUCE reserves 0 for no selection, so a group's id is its number
    // plus one: CHOKE 3 has id 4 and index 3, and NO CHOKE has index 0. These items too have to be
    // there before bind.
    chokeGroup.addItem ("NO CHOKE", 1);
    for (int group = 1; group <= maxChokeGroup; ++group)
        chokeGroup.addItem ("CHOKE " + juce::String (group), group + 1);
    chokeGroup.setTitle ("Choke Group");
    bind (chokeGroup, chokeGroupParameterId (part));
    velocityLabel = makePanelLabel ("VELOCITY");

    randomiseSound = nvks::gui::IconButtonControl::fromSvg (GuiResources::random_icon_svg, GuiResources::random_icon_svgSize, partColour);
    randomiseSound->setTitle ("Randomize Sound");
    addAndMakeVisible (*randomiseSound);
    randomiseSound->addListener (this);

    // Created before the slider is added, so the slider lies in front of the text and receives the
    // drags over their common area.
    amountDisplay = makePanelLabel ({});
    amountDisplay->setTitle ("Randomizer Amount");
    amountSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    amountSlider.setRange (0.0, 1.0, 0.001);
    amountSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    amountSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00272727));
    amountSlider.setColour (juce::Slider::rotarySliderFillColourId, partColour);
    amountSlider.setWantsKeyboardFocus (false);
    addAndMakeVisible (amountSlider);
    // The amount is the panel's own, not a parameter: its text follows the slider.
    amountSlider.onValueChange = [this]
    { amountDisplay->setText (juce::String (juce::roundToInt (amountSlider.getValue() * 100.0)) + " %", juce::dontSendNotification); };
    amountSlider.setValue (processor.randomizerAmounts[(size_t) part], juce::dontSendNotification);
    // setValue above is silent, so the text is filled by calling the handler directly; a stored
    // 0.25 shows as 25 %.
    amountSlider.onValueChange();
    amountSlider.setLookAndFeel (transparentLook);
    // A fully transparent component still takes mouse events in JUCE, which hiding it would stop;
    // only the label beneath is seen.
    amountSlider.setAlpha (0.0f);

    presetBar.menuButton.setTitle ("Sound Preset Menu");
    presetBar.previous = nvks::gui::IconButtonControl::fromSvg (GuiResources::left_icon_svg, GuiResources::left_icon_svgSize, partColour);
    presetBar.next = nvks::gui::IconButtonControl::fromSvg (GuiResources::right_icon_svg, GuiResources::right_icon_svgSize, partColour);
    presetBar.random = nvks::gui::IconButtonControl::fromSvg (GuiResources::random_icon_svg, GuiResources::random_icon_svgSize, partColour);
    presetBar.previous->setTitle ("Previous Sound Preset");
    presetBar.next->setTitle ("Next Sound Preset");
    presetBar.random->setTitle ("Randomize Sound Preset");
    for (juce::Button* button : { (juce::Button*) &presetBar.menuButton, (juce::Button*) presetBar.previous.get(),
                                  (juce::Button*) presetBar.next.get(), (juce::Button*) presetBar.random.get() })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    setOpaque (true);
    // Has to come last: setSize calls resized at once, and that dereferences the knobs, note
    // controls, toggles and preset buttons made above.
    setSize (width, height);
}

SynthEngineComponent::~SynthEngineComponent()
{
    // The constructor reads this value back, so a part's amount survives its panel being closed
    // and reopened for as long as the processor lives.
    processor.randomizerAmounts[(size_t) part] = (float) amountSlider.getValue();
    // The look and feel is not owned here, so the slider lets go of it before the slider itself is
    // destroyed.
    amountSlider.setLookAndFeel (nullptr);
}

// The caller has to keep the returned pointer: the panel's child list does not own the label, and
// deleting it takes the label off the panel.
std::unique_ptr<juce::Label> SynthEngineComponent::makePanelLabel (const juce::String& text)
{
    auto label = makeLabel (text);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setFont (juce::Font (12.0f));
    addAndMakeVisible (*label);
    return label;
}

std::unique_ptr<velmorin::NvksKnob> SynthEngineComponent::makeRangeSlider (const juce::String& id, const juce::String& title)
{
    auto slider = factory.makeKnob();
    slider->setTitle (title);
    bind (*slider, id);
    slider->setRandomRangeStyle (partColour);
    return slider;
}

std::unique_ptr<velmorin::NvksButton> SynthEngineComponent::makeToggle (const void* svg, size_t size, PartParam param, const char* title)
{
    auto toggle = factory.makeIconButton (svg, size);
    toggle->setTitle (title);
    bind (*toggle, partParameterIdString (param, part));
    return toggle;
}

// Builds one knob with its binding, optional random range and caption, and files it under its
// parameter. The place is stored as a cell, so resized can lay out the whole list with one loop.
void SynthEngineComponent::addKnob (PartParam param, const char* title, const char* labelText,
                                    const char* suffix, bool bipolar, int section, int column, int row)
{
    KnobWithRange entry;
    entry.param = param;
    entry.knob = factory.makeKnob();
    entry.knob->setTitle (title);
    bind (*entry.knob, partParameterIdString (param, part));
    entry.knob->setTextValueSuffix (suffix);
    if (bipolar)
        entry.knob->getProperties().set ("bipolar", true);

    // The sound knobs have a random range; those of the OUT section do not.
    const auto rangeId = partParameterIdString (param, part) + "_Prob";
    // Parameters without a _Prob partner leave range null, which resized checks in its loop. It
    // and refresh use the carrier and modulator ranges unchecked, so those two parameters need a
    // partner.
    if (processor.parameters.getParameter (rangeId) != nullptr)
        entry.range = makeRangeSlider (rangeId, juce::String (title) + " Random");

    entry.label = makePanelLabel (labelText);
    entry.cell = cellOf (section, column, row);
    // push_back may move the entries, so a reference from knobFor must not be held over an addKnob
    // call.
    knobs.push_back (std::move (entry));
}

// The parameter must have been passed to addKnob: the search result is dereferenced without a test
// for the end of the list.
const SynthEngineComponent::KnobWithRange& SynthEngineComponent::knobFor (PartParam param) const
{
    return *std::find_if (knobs.begin(), knobs.end(), [param] (const auto& entry) { return entry.param == param; });
}

juce::Rectangle<int> SynthEngineComponent::cellOf (int section, int column, int row)
{
    const auto frame = sectionFrame (section);
    // Row 0 starts at 65, 20 below the frame's top, and row 1 at 190, ending at 315 with the
    // frame. Section 4, column 1, row 1 gives x 685 + 85 = 770 and y 190.
    return { frame.getX() + cellWidth * column, 65 + cellHeight * row, cellWidth, cellHeight };
}

void SynthEngineComponent::resized()
{
    // Runs first, because the code after it copies bounds from these knobs, ranges and labels.
    for (auto& entry : knobs)
    {
        const auto knob = knobIn (entry.cell);
        entry.knob->setBounds (knob);
        entry.label->setBounds (labelOver (knob));
        if (entry.range != nullptr)
            entry.range->setBounds (rangeUnder (entry.cell, knob));
    }

    // Tuned mode: the note controls, their ranges and the fine tune take the
    // frequencies' places.
    const auto& carrier = knobFor (PartParam::carrierFreq);
    const auto& modulator = knobFor (PartParam::modulatorFreq);
    // Centred in the cell and therefore over the hidden knob: the carrier note gets x 5 + 17 = 22
    // and y 65 + 52 = 117, while the knob spans y 107 to 147.
    carrierNote->setBounds (carrier.cell.getX() + (cellWidth - 50) / 2, carrier.cell.getY() + (cellHeight - 20) / 2, 50, 20);
    modulatorNote->setBounds (modulator.cell.getX() + (cellWidth - 50) / 2, modulator.cell.getY() + (cellHeight - 20) / 2, 50, 20);
    carrierNoteRange->setBounds (carrier.range->getBounds());
    modulatorNoteRange->setBounds (modulator.range->getBounds());
    // The range ends at y 159, so the fine tune starts at 167 and ends at 193, three pixels into
    // the next row but clear of its caption at 206.
    carrierCents->setBounds (carrier.cell.getX() + (cellWidth - 26) / 2, carrier.range->getBottom() + 8, 26, 26);
    modulatorCents->setBounds (modulator.cell.getX() + (cellWidth - 26) / 2, modulator.range->getBottom() + 8, 26, 26);

    const auto osc = sectionFrame (0);
    tunedMode->setBounds (juce::Rectangle<int> (osc.getX(), 65, osc.getWidth(), 250).withSizeKeepingCentre (24, 24));
    const auto feedbackCentre = centreOf (*knobFor (PartParam::oscillatorFeedback).knob);
    // Centred 48 below the feedback knob's centre: 252 + 48 - 9 = 291, seven pixels under the
    // random range that ends at 284.
    feedbackMode.setBounds (feedbackCentre.x - 35, feedbackCentre.y + 48 - 9, 70, 18);

    filterMode->setBounds (toggleIn (cellOf (1, 1, 1)));
    // Growing the 24-pixel toggle to 40 around its centre gives the square a knob would have here,
    // so MODE sits at the height of the other captions.
    filterModeLabel->setBounds (labelOver (filterMode->getBounds().withSizeKeepingCentre (40, 40)));
    pitchLoop->setBounds (toggleIn (cellOf (3, 1, 0)));
    velocityTracking->setBounds (toggleIn (cellOf (4, 1, 1)));
    // Under OUT's lower row, where the feedback mode sits under OSC's.
    chokeGroup.setBounds (juce::Rectangle<int> (sectionFrame (4).getX(), feedbackMode.getY(), sectionFrame (4).getWidth(), 18)
                              .withSizeKeepingCentre (80, 18));
    velocityLabel->setBounds (knobFor (PartParam::velocityRandomAmount).label->getBounds().translated (cellWidth, 0));

    // Header row.
    presetBar.previous->setBounds (7, 13, 24, 24);
    presetBar.menuButton.setBounds (39, 13, 200, 24);
    presetBar.next->setBounds (247, 13, 24, 24);
    presetBar.random->setBounds (279, 13, 24, 24);
    const juce::Rectangle<int> amount (802, 14, 50, 22);
    amountSlider.setBounds (amount);
    amountDisplay->setBounds (amount);
    // The button is centred in a slot of the amount's width directly to its left: 802 - 50 + 13 =
    // 765, and y 25 - 12 = 13 matches the preset buttons.
    randomiseSound->setBounds (amount.getX() - amount.getWidth() + (amount.getWidth() - 24) / 2, amount.getCentreY() - 12, 24, 24);
}

void SynthEngineComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (partColour);
    g.fillRect (5, 5, 850, 1);

    for (int section = 0; section < 5; ++section)
        drawSection (g, sectionFrame (section), partColour, sectionTitles[section]);

    g.setColour (juce::Colour (0xff343434));
    // The first two pairs are neighbours in a row, 85 apart from centre to centre, so 25 pixels of
    // line remain between the gaps; the header pair is 50 apart and keeps 8.
    drawConnector (g, *knobFor (PartParam::pitchEnvRelease).knob, *pitchLoop, 30.0f, 30.0f);
    drawConnector (g, *knobFor (PartParam::velocityRandomAmount).knob, *velocityTracking, 30.0f, 30.0f);
    drawConnector (g, *randomiseSound, *amountDisplay, 18.0f, 24.0f);
}

void SynthEngineComponent::refresh()
{
    const auto tuned = tunedMode->getToggleState();
    const auto& carrier = knobFor (PartParam::carrierFreq);
    const auto& modulator = knobFor (PartParam::modulatorFreq);
    for (auto* c : std::initializer_list<juce::Component*> { carrier.knob.get(), carrier.range.get(), modulator.knob.get(), modulator.range.get() })
        c->setVisible (! tuned);
    for (auto* c : std::initializer_list<juce::Component*> { carrierNote.get(), modulatorNote.get(), carrierNoteRange.get(),
                                                             modulatorNoteRange.get(), carrierCents.get(), modulatorCents.get() })
        c->setVisible (tuned);

    // Hidden note controls are skipped; the pass that shows them also updates their text.
    if (tuned)
    {
        carrierNote->updateText();
        modulatorNote->updateText();
    }

    filterMode->refreshFromParameter();
    presetBar.menuButton.setButtonText (processor.soundNames.getReference (part));
}

void SynthEngineComponent::buttonClicked (juce::Button* button)
{
    // Randomising by amount does not call playChosenSound, and the menu only opens here, its
    // choice arriving later in soundMenuChosen. The three remaining buttons choose a preset at
    // once and share the call at the end.
    if (button == randomiseSound.get())
        processor.randomizer.randomizeGroupByAmount (part, (float) amountSlider.getValue());
    else if (button == &presetBar.menuButton)
        showSoundMenu();
    else
    {
        if (button == presetBar.previous.get())
            selectPreviousSound();
        else if (button == presetBar.next.get())
            selectNextSound();
        else if (button == presetBar.random.get())
            selectRandomSound();
        playChosenSound();
    }
}

void SynthEngineComponent::soundMenuChosen (int itemId)
{
    // JUCE reports 0 when the menu closes without a choice, so the sound stays as it is and
    // nothing plays.
    if (itemId == 0)
        return;
    soundPresets.soundMenuResult (itemId);
    playChosenSound();
}

void SynthEngineComponent::playChosenSound()
{
    if (processor.playsSoundsWhenChosen())
        processor.playPart (part);
}

juce::PopupMenu SynthEngineComponent::createSoundMenu()
{
    // Has to precede getUserSoundNames below, so that the menu is built from the refreshed names.
    soundPresets.refreshUserSounds();
    // The item callbacks can run after the panel is gone; the SafePointer is null then and they do
    // nothing.
    juce::Component::SafePointer<SynthEngineComponent> safeThis (this);
    auto menu = makePresetMenu (processor.factorySounds.names, soundPresets.getUserSoundNames(), processor.soundNames[part],
                                getLookAndFeel(), "SAVE SOUND AS...", [safeThis]
                                {
                                    if (safeThis != nullptr)
                                        safeThis->showSaveSoundPrompt();
                                });
    menu.addItem ("COPY SOUND TO B", [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->processor.soundsBActions.copySoundToB (safeThis->part);
                  });
    return menu;
}

void SynthEngineComponent::showSaveSoundPrompt()
{
    // The prompt covers the whole window, as the kit's does.
    if (auto* window = findParentComponentOfClass<MainComponent>())
        window->showSavePrompt ({ "sound", processor.soundNames[part], processor.factorySounds.names,
                                  &SoundPresets::userSoundFile,
                                  [this] (const juce::String& name) { return soundPresets.saveUserSound (name); } });
}

void SynthEngineComponent::showSoundMenu()
{
    // The host may close the window while the menu is open.
    juce::Component::SafePointer<SynthEngineComponent> safeThis (this);
    createSoundMenu().showMenuAsync (juce::PopupMenu::Options()
                                         .withTargetComponent (&presetBar.menuButton)
                                         .withMinimumWidth (60)
                                         .withMaximumNumColumns (4),
                                     [safeThis] (int result)
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->soundMenuChosen (result);
                                     });
}
