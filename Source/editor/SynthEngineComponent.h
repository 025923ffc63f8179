#pragma once

#include "PluginProcessor.h"
#include "editor/MIDIMappableControls.h"
#include "editor/NoteValueControl.h"
#include "editor/ParameterAttachments.h"
#include "gui/MultiIconToggleControl.h"
#include "state/SoundPresets.h"

#include <vector>

// Edits the whole sound of one part in five framed sections (OSC, FILTER,
// AMP ENV, PITCH ENV, OUT): every knob with its random range under it, the
// tuned mode, the filter mode, the sound preset bar and the part randomiser;
// and, in OUT, the part's choke group, which belongs to the kit.
// One panel per part; all stay attached, through the window's attachments,
// while only the focused one shows.
class SynthEngineComponent : public juce::Component, public juce::Button::Listener
{
public:
    SynthEngineComponent (VelmorinAudioProcessor& processor, int part, const juce::Colour& partColour,
                          ParameterAttachments& attachments, juce::ChangeListener* ccListener,
                          juce::LookAndFeel* transparentLook);
    ~SynthEngineComponent() override;

    // Called by the main window's timer, after the attachments showed the
    // parameters as they are now: tuned-mode controls, filter-mode icon and
    // sound name. Each changes something only when what it shows changed.
    void refresh();

    void selectPreviousSound() { soundPresets.selectPreviousSound(); }
    void selectNextSound() { soundPresets.selectNextSound(); }
    void selectRandomSound() { soundPresets.selectRandomSound(); }

    // The sound menu as it is shown, and what choosing an item does.
    juce::PopupMenu createSoundMenu();
    void soundMenuChosen (int itemId);

    // Plays the part once after the user chose its sound (not after the SOUND
    // command, which chooses for every part), unless the user turned that off.
    void playChosenSound();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    static constexpr int width = 860;
    static constexpr int height = 320;

private:
    // A knob, its random range slider (if it has one) and its caption.
    struct KnobWithRange
    {
        PartParam param;
        std::unique_ptr<velmorin::NvksKnob> knob;
        std::unique_ptr<velmorin::NvksKnob> range;
        std::unique_ptr<juce::Label> label;
        juce::Rectangle<int> cell;
    };

    void addKnob (PartParam param, const char* title, const char* labelText, const char* suffix,
                  bool bipolar, int section, int column, int row);
    const KnobWithRange& knobFor (PartParam param) const;
    std::unique_ptr<velmorin::NvksKnob> makeRangeSlider (const juce::String& parameterId, const juce::String& title);
    std::unique_ptr<velmorin::NvksButton> makeToggle (const void* svg, size_t size, PartParam param, const char* title);
    std::unique_ptr<juce::Label> makePanelLabel (const juce::String& text);
    template <typename Control>
    void bind (Control& control, const juce::String& parameterId)
    {
        velmorin::bindMappable (*this, control, attachments, parameterId, ccListener);
    }
    void showSoundMenu();
    void showSaveSoundPrompt();

    static juce::Rectangle<int> cellOf (int section, int column, int row);

    VelmorinAudioProcessor& processor;
    const int part;
    const juce::Colour partColour;
    const velmorin::MappableControlFactory factory { partColour };
    juce::ChangeListener* ccListener;
    juce::LookAndFeel* transparentLook;

    std::vector<KnobWithRange> knobs;

    // OSC: tuned mode swaps the frequency knobs for note controls with fine tune.
    std::unique_ptr<velmorin::NvksButton> tunedMode;
    juce::ComboBox feedbackMode;
    std::unique_ptr<velmorin::NoteValueControl> carrierNote, modulatorNote;
    std::unique_ptr<velmorin::NvksKnob> carrierNoteRange, modulatorNoteRange;
    std::unique_ptr<velmorin::NvksKnob> carrierCents, modulatorCents;

    std::unique_ptr<nvks::gui::MultiIconToggleControl> filterMode;
    std::unique_ptr<juce::Label> filterModeLabel;
    std::unique_ptr<velmorin::NvksButton> pitchLoop;
    std::unique_ptr<velmorin::NvksButton> velocityTracking;
    std::unique_ptr<juce::Label> velocityLabel;
    velmorin::NvksComboBox chokeGroup;

    // The part randomiser: an invisible drag area over the amount it shows.
    juce::Slider amountSlider;
    std::unique_ptr<juce::Label> amountDisplay;
    std::unique_ptr<nvks::gui::IconButtonControl> randomiseSound;

    struct SoundPresetBar
    {
        juce::TextButton menuButton;
        std::unique_ptr<nvks::gui::IconButtonControl> previous, next, random;
    } presetBar;

    ParameterAttachments& attachments;
    SoundPresets soundPresets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEngineComponent)
};
