/*
 * Builds the editor window and keeps it in step with the processor. The constructor makes one
 * engine panel per part as a tab, one pad strip per part, the pattern view, the command row and
 * the kit bar, and ties the controls to parameters through the shared attachments. User actions go
 * straight to the processor or to a panel, while a timer polls the processor and updates names,
 * button texts and glows. The focused part and the chosen view are kept in the processor between
 * windows. Painting draws only the backgrounds, the strips and the rules; the rest is child
 * components.
 */
#include "MainComponent.h"

#include "editor/DraggedFiles.h"
#include "editor/Labels.h"

#include "GuiResources.h"

namespace
{
// All share saturation 0.5 and brightness 224/255; only the hue differs.
constexpr juce::uint32 basePartColours[numParts] = { 0xffe08970, 0xffe0c170, 0xffc7e070, 0xff8fe070,
                                                     0xff70e089, 0xff70e0c1, 0xffe070d9, 0xffe070a1,
                                                     0xffe07770, 0xffe0af70, 0xffd9e070, 0xffa1e070 };

const juce::Colour window (0xff191919);

std::unique_ptr<juce::Label> makeCaption (const juce::String& text, float fontHeight)
{
    auto label = makeLabel (text);
    label->setFont (juce::Font (fontHeight));
    return label;
}

// 0 and 1 exactly at the ends, else to the nearest step.
juce::uint8 alphaByte (float alpha)
{
    // The explicit ends also keep values outside 0 to 1 from wrapping in the cast to a byte.
    return alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (alpha * 255.0f);
}
}

// The stored part is clamped, so it can be used as an index from here on. The lambda given to
// menus dereferences patternView, which is made only in the body, so no menu may ask for the
// pattern before then.
MainComponent::MainComponent (VelmorinAudioProcessor& p)
    : processor (&p),
      midiLearnManager (p.ccMapper),
      focusedPart (juce::jlimit (0, numParts - 1, p.editorFocusedPart)),
      attachments (p.parameters),
      menus (p, *this, midiLearnManager, focusedPart, [this] { return patternView->getShownPattern(); })
{
    tabs.setTabBarDepth (30);
    tabs.setOutline (0); // the panels fill the whole area

    // The order must match GuiLayout::Group, because the same index later picks each caption's
    // rectangle.
    const juce::StringArray captionTexts { "RANDOM", "PART", "CLEAR", "ROUTING" };
    for (int g = 0; g < GuiLayout::numGroups; ++g)
    {
        auto& caption = groupLabels.captions[(size_t) g];
        caption = makeCaption (captionTexts[g], GroupLabels::fontHeight);
        // The fill is opaque so that the white rule painted through the caption's middle stops on
        // both sides of the text.
        caption->setColour (juce::Label::backgroundColourId, window);
    }

    outputAmp.caption = makeCaption ("OUT AMP", 13.0f);
    outputAmp.caption->setColour (juce::Label::textColourId, outputAmp.textColour);
    outputAmp.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    outputAmp.slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
    outputAmp.slider.setTextValueSuffix (" dB");

    polyphonySelector.caption = makeCaption ("POLY", 13.0f);
    polyphonySelector.caption->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    // The item ids run 1, 2, 3, because a ComboBox uses 0 for "nothing selected".
    polyphonySelector.box.addItemList ({ "MONO", "MED", "HIGH" }, 1);

    // Titles are what accessibility clients read out; an icon button has no text that could serve
    // instead.
    kitNavigator.kitNameButton.setTitle ("Kit Menu");
    kitNavigator.previousKit = nvks::gui::IconButtonControl::fromSvg (GuiResources::left_icon_svg, GuiResources::left_icon_svgSize);
    kitNavigator.nextKit = nvks::gui::IconButtonControl::fromSvg (GuiResources::right_icon_svg, GuiResources::right_icon_svgSize);
    kitNavigator.previousKit->setTitle ("Previous Kit");
    kitNavigator.nextKit->setTitle ("Next Kit");

    productLogo = std::make_unique<velmorin::LogoComponent> (GuiResources::Velmorin_Logo_svg, GuiResources::Velmorin_Logo_svgSize);
    makerLogo = std::make_unique<velmorin::LogoComponent> (GuiResources::NS_Typo_Light_svg, GuiResources::NS_Typo_Light_svgSize);

    for (int part = 0; part < numParts; ++part)
    {
        // Softens the base colour: its saturation of 0.5 becomes 0.5 * 0.8 = 0.4.
        partColours[(size_t) part] = juce::Colour (basePartColours[part]).withMultipliedSaturation (0.8f);

        auto* panel = new SynthEngineComponent (*processor, part, partColours[(size_t) part], attachments, &midiLearnManager,
                                                &transparentLook.get());
        // The last argument hands the panel over to the tabs, which delete it. Tabs are added in
        // part order, so tab index and part number are the same, and getPanel relies on that.
        tabs.addTab (partNoteName (part), juce::Colour (0xff000000), panel, true);
        tabs.setTabBackgroundColour (part, juce::Colour (0xff272727).withMultipliedBrightness (0.7f));

        // Has to follow addTab, because the strip's name label takes its first text from the tab's
        // name.
        buildStrip (part);
    }

    tabs.setTabBarDepth (layout.tabBarDepth);
    addAndMakeVisible (tabs);
    tabs.setCurrentTabIndex (focusedPart, false);

    // A copy of what the button shows; timerCallback compares it with the processor and changes
    // the text only when they differ.
    showsMultiOut = processor->multiOutState.load();
    topBar.routing.setButtonText (showsMultiOut ? "MULTI" : "MAIN");
    const std::array<std::pair<juce::TextButton*, const char*>, GuiLayout::numCommandButtons> commands {
        { { &topBar.routing, "Multi Out" },
          { &topBar.trig, "Randomize All Trigger Probabilities" },
          { &topBar.param, "Randomize Parameters For All Sounds" },
          { &topBar.sound, "Randomize Preset For All Sounds" },
          { &topBar.copy, "Copy Sound" },
          { &topBar.paste, "Paste Sound" },
          { &topBar.mute, "Clear All Mutes" },
          { &topBar.solo, "Clear All Solos" } }
    };
    for (auto& [button, title] : commands)
    {
        button->setTitle (title);
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // Behind the switch, which shows in both views.
    patternView = std::make_unique<PatternView> (*processor, partColours, attachments, &midiLearnManager);
    patternView->setFocusedPart (focusedPart);
    patternView->onPartNameClicked = [this] (int part) { focusPart (part); };
    // Added without being made visible; showPatterns below decides which of the two views shows.
    addChildComponent (*patternView);
    viewSwitch.half (0).setTitle ("Show Sound");
    viewSwitch.half (1).setTitle ("Show Pattern");
    viewSwitch.onChange = [this] (int index) { showPatterns (index == 1); };
    addAndMakeVisible (viewSwitch);
    // Needs the tabs, the pattern view and the switch, so it can't come before they are all made.
    showPatterns (processor->editorShowsPatterns);

    for (auto& caption : groupLabels.captions)
        addAndMakeVisible (*caption);
    addAndMakeVisible (*outputAmp.caption);
    addAndMakeVisible (outputAmp.slider);
    attachments.addSlider (outputAmp.slider, ParameterIds::outputAmplitude);
    addAndMakeVisible (*polyphonySelector.caption);
    addAndMakeVisible (polyphonySelector.box);
    attachments.addComboBox (polyphonySelector.box, ParameterIds::polyphony);

    // The casts bring the icon buttons and the text button to one type for the list. buttonClicked
    // later tells them apart by address.
    for (juce::Button* button : { (juce::Button*) kitNavigator.previousKit.get(), (juce::Button*) &kitNavigator.kitNameButton,
                                  (juce::Button*) kitNavigator.nextKit.get() })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    menuButton = nvks::gui::IconButtonControl::fromSvg (GuiResources::menu_icon_svg, GuiResources::menu_icon_svgSize);
    addAndMakeVisible (*menuButton);
    menuButton->addListener (this);

    // Learnable and automatable as every knob is; shown in both views.
    morph.knob = velmorin::MappableControlFactory { juce::Colour (0xff2660a4) }.makeKnob();
    morph.knob->setTitle ("Morph");
    morph.knob->setTextValueSuffix (" %");
    velmorin::bindMappable (*this, *morph.knob, attachments, ParameterIds::morph, &midiLearnManager);
    morph.menuButton.setTitle ("Morph Menu");
    addAndMakeVisible (morph.menuButton);
    morph.menuButton.addListener (this);

    productLogo->setAlignment (velmorin::LogoComponent::left);
    makerLogo->setAlignment (velmorin::LogoComponent::right);
    for (auto* logo : { productLogo.get(), makerLogo.get() })
    {
        addAndMakeVisible (*logo);
        // The logos' bounds take up much of the bottom bar's width, so they go behind whatever
        // controls lie there.
        logo->toBack();
        logo->setAlpha (0.8f);
    }

    // Setting the size calls resized, which dereferences the strips, the pattern view, the morph
    // knob and the icon buttons. It must therefore come after all of them have been made.
    setSize (layout.totalWidth, layout.totalHeight);
    processor->setWindowLoadsPrograms (true);
    processor->showMeters (true);
    // Started last, as the callback uses the panels, the strips and the pattern view.
    startTimer (timerPeriodMs);
}

// Takes back the two settings made at the end of the constructor and stores the focused part and
// view for the next window. The key listener belongs to this component but is registered with the
// top-level window, which may live longer, so it must be removed here.
MainComponent::~MainComponent()
{
    processor->setWindowLoadsPrograms (false);
    processor->showMeters (false);
    processor->editorFocusedPart = focusedPart;
    processor->editorShowsPatterns = patternsShown;
    if (spaceBarWindow != nullptr)
        spaceBarWindow->removeKeyListener (&spaceBarPlays);
}

void MainComponent::showPatterns (bool shouldShowPatterns)
{
    patternsShown = shouldShowPatterns;
    viewSwitch.setChosen (patternsShown ? 1 : 0);
    tabs.setVisible (! patternsShown);
    patternView->setVisible (patternsShown);
    // While hidden, the pattern view is skipped by the timer, so it catches up at once on being
    // shown.
    if (patternsShown)
        patternView->refresh();
}

// JUCE calls this whenever the component or one of its parents is moved to another place in the
// hierarchy, so the top-level window may change several times. The listener moves along and sits
// on one window at a time.
void MainComponent::parentHierarchyChanged()
{
    // Inside a host no key listener is added, which leaves the space bar to the host.
    if (! juce::JUCEApplicationBase::isStandaloneApp())
        return;

    // Without a parent this is the component itself; the listener then moves on once a real window
    // holds it.
    auto* topLevel = getTopLevelComponent();
    if (topLevel == spaceBarWindow.getComponent())
        return;
    if (spaceBarWindow != nullptr)
        spaceBarWindow->removeKeyListener (&spaceBarPlays);
    spaceBarWindow = topLevel;
    topLevel->addKeyListener (&spaceBarPlays);
}

bool MainComponent::SpaceBarPlays::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The comparison includes modifier keys, so Shift-space and the like are passed on. Returning
    // false lets other components have the key, true uses it up.
    if (key != juce::KeyPress (juce::KeyPress::spaceKey))
        return false;
    main.patternView->playOrStop();
    return true;
}

void MainComponent::buildStrip (int part)
{
    auto& strip = *(strips[(size_t) part] = std::make_unique<PadStrip> (partColours[(size_t) part]));

    // Generic over the control's type, so that bindMappable can choose slider, combo box or button
    // attachment at compile time.
    const auto bind = [this, part] (auto& control, PartParam param)
    {
        velmorin::bindMappable (*this, control, attachments, partParameterIdString (param, part), &midiLearnManager);
    };
    bind (*strip.level, PartParam::level);
    bind (*strip.pan, PartParam::pan);
    strip.pan->getProperties().set ("bipolar", true);
    bind (*strip.solo, PartParam::solo);
    bind (*strip.mute, PartParam::mute);

    // The part's engine panel steps through and chooses its sound presets.
    using Operation = void (SynthEngineComponent::*)();
    for (auto [button, operation] : { std::pair<juce::Button*, Operation> { strip.previousSound.get(), &SynthEngineComponent::selectPreviousSound },
                                      std::pair<juce::Button*, Operation> { strip.nextSound.get(), &SynthEngineComponent::selectNextSound },
                                      std::pair<juce::Button*, Operation> { strip.randomSound.get(), &SynthEngineComponent::selectRandomSound } })
    {
        addAndMakeVisible (*button);
        // The panel is looked up at each click through its tab instead of being captured. The
        // method pointer is copied under a new name because C++17 lambdas can't capture a
        // structured binding directly.
        button->onClick = [this, part, choose = operation]
        {
            if (auto* panel = getPanel (part))
            {
                (panel->*choose)();
                panel->playChosenSound();
            }
        };
    }

    addAndMakeVisible (strip.pad);
    // The pad focuses its part and also plays it; the focus button, handled in buttonClicked,
    // focuses only.
    strip.pad.onPress = [this, part]
    {
        focusPart (part);
        processor->playPart (part);
    };
    strip.pad.fileToDrag = [this, part] { return DraggedFiles::writePartHit (*processor, part); };

    addAndMakeVisible (strip.focusButton);
    strip.focusButton.addListener (this);
    strip.focusButton.setLookAndFeel (&transparentLook.get());

    for (auto* label : { strip.ampCaption.get(), strip.panCaption.get(), strip.nameLabel.get() })
        addAndMakeVisible (*label);
    // A placeholder: the timer replaces it with the name of the part's sound.
    strip.nameLabel->setText (tabs.getTabNames()[part], juce::dontSendNotification);
}

void MainComponent::resized()
{
    tabs.setBounds (layout.panelArea);
    patternView->setBounds (layout.panelArea);
    viewSwitch.setBounds (520, 12, 180, 24);

    for (int part = 0; part < numParts; ++part)
        strips[(size_t) part]->layout (layout.stripCell (part));

    // inLayoutOrder must give the buttons in the order of GuiLayout::buttonCells, since they are
    // matched by index alone.
    const auto buttons = topBar.inLayoutOrder();
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto cell = layout.buttonCells[i];
        // Centres a button in its cell: one 60 wide in a cell 100 wide starts 20 in. All positions
        // are set afresh on each call, so the routing button's later shift of -40 doesn't add up
        // over several calls.
        buttons[i]->setBounds (cell.getX() + (cell.getWidth() - layout.textButtonWidth) / 2,
                               cell.getY() + (cell.getHeight() - layout.textButtonHeight) / 2,
                               layout.textButtonWidth, layout.textButtonHeight);
    }
    // The routing group also holds the polyphony selector, so its button and caption move left.
    topBar.routing.setBounds (topBar.routing.getBounds().translated (-40, 0));

    for (size_t g = 0; g < GuiLayout::numGroups; ++g)
        groupLabels.captions[g]->setBounds (layout.captions[g]);
    // Shifts the layout's own rectangle, not the caption's current bounds, and replaces what the
    // loop has just set.
    groupLabels.captions[GuiLayout::routingGroup]->setBounds (layout.captions[GuiLayout::routingGroup].translated (-40, 0));

    const auto routing = topBar.routing.getBounds();
    // Placed from the routing button after its shift: -40 + 66 puts the box 26 to the right of
    // where the button would start unshifted. The caption's -40 + 70 puts it 30 to the right of
    // its layout position.
    polyphonySelector.box.setBounds (routing.getX() + 66, routing.getY(), routing.getWidth() + 8, routing.getHeight());
    polyphonySelector.caption->setBounds (groupLabels.captions[GuiLayout::routingGroup]->getBounds().translated (70, 0));

    outputAmp.caption->setBounds (layout.outputCaptionArea.translated (0, 2));
    outputAmp.slider.setBounds (layout.outputSliderArea.withSizeKeepingCentre (80, 16));

    kitNavigator.previousKit->setBounds (layout.previousKit);
    kitNavigator.kitNameButton.setBounds (layout.kitName);
    kitNavigator.nextKit->setBounds (layout.nextKit);

    menuButton->setBounds (layout.menuButton);
    morph.knob->setBounds (layout.morphKnob);
    morph.menuButton.setBounds (layout.morphMenu);

    const auto bar = layout.bottomBar;
    productLogo->setBounds (bar.getX() + 56, bar.getY() + 17, bar.getWidth() - 40, bar.getHeight() - 40);
    makerLogo->setBounds (bar.getX() - 20, bar.getY() + 18, bar.getWidth() - 36, bar.getHeight() - 36);
}

void MainComponent::paint (juce::Graphics& g)
{
    // Everything starts black, and grey is then laid over the strip area, the band below it and
    // the bottom bar, each at full width or as the layout gives it.
    g.fillAll (juce::Colour (0xff000000));

    g.setColour (window);
    g.fillRect (layout.stripArea.withX (0).withWidth (layout.totalWidth));
    g.fillRect (0, layout.stripArea.getBottom(), layout.totalWidth, layout.bottomBar.getY() - layout.stripArea.getBottom());
    g.fillRect (layout.bottomBar);

    // Strips outside the region being painted are skipped, which also leaves their stored glow
    // untouched.
    for (int part = 0; part < numParts; ++part)
        if (const auto cell = layout.stripCell (part); g.clipRegionIntersects (cell))
            drawStrip (g, cell, part);

    // Rules under the RANDOM, PART and CLEAR groups, behind their opaque captions.
    const auto ruleY = layout.captions[0].getY() + layout.captionHeight / 2 - 1;
    g.setColour (juce::Colour (0xffffffff));
    // Each rule runs from the left edge of a group's first button to the right edge of its last,
    // so the pairs must name the outermost buttons.
    for (const auto& [first, last] : { std::pair { &topBar.trig, &topBar.sound }, std::pair { &topBar.copy, &topBar.paste },
                                       std::pair { &topBar.mute, &topBar.solo } })
        g.fillRect (first->getX(), ruleY, last->getRight() - first->getX(), 1);

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (layout.bottomBar.withHeight (2));
}

// Works from the outside in, each fill covering the middle of the one before: a black edge of 1
// pixel, then a ring of 1 pixel that takes the part's colour when focused, then the body with the
// glow over it. The coloured bar at the foot is 10 high and ends 2 above the cell's bottom, clear
// of edge and ring.
void MainComponent::drawStrip (juce::Graphics& g, juce::Rectangle<int> cell, int part)
{
    const auto colour = partColours[(size_t) part];

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (cell);
    g.setColour (window);
    g.fillRect (cell.reduced (1));

    auto brightness = 1.0f;
    if (part == focusedPart)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 153));
        g.fillRect (cell.reduced (1));
        brightness = 1.5f;
    }
    g.setColour (window.withMultipliedBrightness (brightness));
    g.fillRect (cell.reduced (2));

    // A paint of part of the strip (under a knob that moved) keeps the glow
    // the rest of it shows.
    auto& glow = paintedGlow[(size_t) part];
    // Empty means that the whole strip is due for painting, so the current level may be taken.
    // Otherwise the stored value is used again.
    if (! glow.has_value())
        glow = glowOf (part);
    g.setColour (colour.withAlpha (*glow));
    g.fillRect (cell.reduced (2));

    g.setColour (colour);
    g.fillRect (cell.getX() + 2, cell.getBottom() - 12, cell.getWidth() - 4, 10);
}

// The square root lifts quiet levels, and the factor caps the alpha at 0.6. A level of 0.16 gives
// 0.6 * 0.4 = 0.24, or 61 of 255; a level of 1 gives 153. The load can be relaxed because no other
// data is read on the strength of it.
juce::uint8 MainComponent::glowOf (int part) const
{
    const auto level = juce::jlimit (0.0f, 1.0f, processor->partLevels[(size_t) part].load (std::memory_order_relaxed));
    return alphaByte (0.6f * std::sqrt (level));
}

void MainComponent::repaintStripIfGlowChanged (int part)
{
    auto& glow = paintedGlow[(size_t) part];
    // Compares the rounded alpha, not the level, so a change too small to alter the drawn colour
    // costs no repaint. With no stored value there is nothing to compare: the strip is either not
    // painted yet or already waiting for its repaint.
    if (glow.has_value() && *glow != glowOf (part))
    {
        // Must be cleared before the strip is painted again, or drawStrip would keep the old glow.
        glow.reset();
        repaint (layout.stripCell (part));
    }
}

void MainComponent::timerCallback()
{
    // Comes before the reads below, so that whatever it changes can show in the same tick.
    processor->loadPendingProgram();

    if (const auto multiOut = processor->multiOutState.load(); multiOut != showsMultiOut)
    {
        showsMultiOut = multiOut;
        topBar.routing.setButtonText (multiOut ? "MULTI" : "MAIN");
    }

    // First, so that the panels' layouts follow their tuned-mode toggles at once.
    attachments.refresh();

    if (patternsShown)
        patternView->refresh();

    for (int part = 0; part < numParts; ++part)
    {
        if (auto* panel = getPanel (part))
            panel->refresh();

        const auto& name = processor->soundNames.getReference (part);
        auto& label = *strips[(size_t) part]->nameLabel;
        // The label is touched only when the name differs, not on every tick.
        if (label.getText() != name)
            label.setText (name, juce::dontSendNotification);

        repaintStripIfGlowChanged (part);
    }

    // No test is needed here, since setButtonText does nothing when the text is the same.
    kitNavigator.kitNameButton.setButtonText (processor->kitName);
}

// Gives null for an index without a tab or a tab of another type, so callers test the result.
SynthEngineComponent* MainComponent::getPanel (int part)
{
    return dynamic_cast<SynthEngineComponent*> (tabs.getTabContentComponent (part));
}

// Both strips are repainted, the old one to lose its ring and the new one to gain it, so the first
// repaint must come before focusedPart changes. The menus hold a reference to focusedPart and so
// act on the new part at once.
void MainComponent::focusPart (int part)
{
    repaint (layout.stripCell (focusedPart));
    focusedPart = part;
    repaint (layout.stripCell (part));
    tabs.setCurrentTabIndex (part, false);
    patternView->setFocusedPart (part);
}

// Buttons are told apart by address. The strips' focus buttons come last, as the only ones that
// need a search through the parts.
void MainComponent::buttonClicked (juce::Button* button)
{
    auto& bulk = processor->bulkActions;

    // Only the processor's flag is flipped; the button's text follows at the next timer tick, as
    // it does when the flag is changed elsewhere.
    if (button == &topBar.routing)
        processor->multiOutState = ! processor->multiOutState.load();
    else if (button == &topBar.trig)
        bulk.randomizeTriggerProbabilities();
    else if (button == &topBar.param)
        bulk.randomizeAllSounds();
    else if (button == &topBar.sound)
        for (int part = 0; part < numParts; ++part)
        {
            // Chooses without calling playChosenSound, unlike the random button on a single strip.
            if (auto* panel = getPanel (part))
                panel->selectRandomSound();
        }
    else if (button == &topBar.copy)
        bulk.copySound (tabs.getCurrentTabIndex());
    else if (button == &topBar.paste)
        bulk.pasteSound (tabs.getCurrentTabIndex());
    else if (button == &topBar.mute)
        bulk.unmuteAll();
    else if (button == &topBar.solo)
        bulk.unsoloAll();
    else if (button == &kitNavigator.kitNameButton)
        menus.showKitMenu (kitNavigator.kitNameButton);
    else if (button == kitNavigator.previousKit.get())
        processor->kits.selectPreviousKit();
    else if (button == kitNavigator.nextKit.get())
        processor->kits.selectNextKit();
    else if (button == menuButton.get())
        menus.showMainMenu (*menuButton);
    else if (button == &morph.menuButton)
        menus.showMorphMenu (morph.menuButton);
    else
        for (int part = 0; part < numParts; ++part)
            if (button == &strips[(size_t) part]->focusButton)
                focusPart (part);
}
