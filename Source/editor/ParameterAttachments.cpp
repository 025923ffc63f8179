/*
 * Keeps controls and parameters in step by polling in one direction and listening in the other.
 * refresh() compares each parameter's plain value with the one last shown and passes a difference
 * to the virtual show(), while the control's own listener callbacks carry user edits back. Showing
 * a value notifies those same callbacks synchronously, so they ignore what arrives while isShowing
 * is set. Bindings hold references to the control, the parameter and its plain value, all of which
 * must outlive them.
 */
#include "ParameterAttachments.h"

#include <limits>

// What every control's binding shares: its parameter, the value it last showed
// and the gestures of an edit.
struct ParameterAttachments::Binding
{
    Binding (juce::RangedAudioParameter& p, const std::atomic<float>& plain, juce::UndoManager* um)
        : parameter (p), plainValue (plain), undoManager (um) {}
    virtual ~Binding() = default;

    // The plain value is compared as it is: normalising it may call the
    // range's functions, and this runs for every control at every tick.
    void refresh()
    {
        const auto value = plainValue.load (std::memory_order_relaxed);
        if (value == shownValue)
            return;

        shownValue = value;
        const juce::ScopedValueSetter<bool> showing (isShowing, true);
        // The plain value only signals the change; what is shown is read from the parameter
        // itself.
        show (parameter.convertFrom0to1 (parameter.getValue()));
    }

    void beginGesture()
    {
        // A new transaction comes first, so that the undo history keeps this edit apart from the
        // one before.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();
        parameter.beginChangeGesture();
    }

    void endGesture() { parameter.endChangeGesture(); }

    // Within a gesture: the control's value, if it differs from the parameter's.
    void setValue (float denormalisedValue)
    {
        const auto value = parameter.convertTo0to1 (denormalisedValue);
        if (parameter.getValue() != value)
            parameter.setValueNotifyingHost (value);
    }

    // Forgetting the shown value at the end matters when an edit is reverted between two ticks:
    // with 0 last shown, a click to 1 and a host back at 0, a remembered 0 would compare equal and
    // leave the button on.
    void setValueAsCompleteGesture (float denormalisedValue)
    {
        if (parameter.getValue() == parameter.convertTo0to1 (denormalisedValue))
            return;

        beginGesture();
        setValue (denormalisedValue);
        endGesture();
        // The next look shows the parameter again, whatever it was last shown
        // at: a host may set it back before then.
        shownValue = std::numeric_limits<float>::quiet_NaN();
    }

    juce::RangedAudioParameter& parameter;
    const std::atomic<float>& plainValue;
    juce::UndoManager* undoManager;
    // True while a control shows its parameter, so that it does not echo the value back.
    bool isShowing = false;

protected:
    virtual void show (float denormalisedValue) = 0;

private:
    // NaN equals nothing, itself included, so the first refresh() always shows the parameter.
    float shownValue = std::numeric_limits<float>::quiet_NaN();
};

struct ParameterAttachments::SliderBinding final : Binding, private juce::Slider::Listener
{
    SliderBinding (juce::RangedAudioParameter& p, const std::atomic<float>& plain, juce::UndoManager* um, juce::Slider& s)
        : Binding (p, plain, um), slider (s)
    {
        auto& param = parameter;
        // The functions capture the parameter and not the binding, because they stay in the slider
        // after the binding is gone: its destructor removes only the listener.
        slider.valueFromTextFunction = [&param] (const juce::String& text)
        { return (double) param.convertFrom0to1 (param.getValueForText (text)); };
        slider.textFromValueFunction = [&param] (double value) { return param.getText (param.convertTo0to1 ((float) value), 0); };
        slider.setDoubleClickReturnValue (true, param.convertFrom0to1 (param.getDefaultValue()));

        // The parameter's range with the slider's own ends; each function keeps
        // its own copy of the range, so that a call does not copy it again.
        const auto range = param.getNormalisableRange();
        juce::NormalisableRange<double> sliderRange {
            (double) range.start, (double) range.end,
            [r = range] (double start, double end, double normalised) mutable
            {
                r.start = (float) start;
                r.end = (float) end;
                return (double) r.convertFrom0to1 ((float) normalised);
            },
            [r = range] (double start, double end, double value) mutable
            {
                r.start = (float) start;
                r.end = (float) end;
                return (double) r.convertTo0to1 ((float) value);
            },
            [r = range] (double start, double end, double value) mutable
            {
                r.start = (float) start;
                r.end = (float) end;
                return (double) r.snapToLegalValue ((float) value);
            }
        };
        // The constructor taking functions leaves the interval at 0 and the skew at 1, so the
        // parameter's own are copied afterwards.
        sliderRange.interval = range.interval;
        sliderRange.skew = range.skew;
        sliderRange.symmetricSkew = range.symmetricSkew;
        slider.setNormalisableRange (sliderRange);

        // Called here and not in the base constructor, where show() is still pure virtual.
        refresh();
        // setValue() notifies nobody when the slider already holds the value, so valueChanged() is
        // called once regardless.
        slider.valueChanged();
        slider.addListener (this);
    }

    ~SliderBinding() override { slider.removeListener (this); }

    void show (float value) override { slider.setValue (value, juce::sendNotificationSync); }

    void sliderValueChanged (juce::Slider*) override
    {
        if (! isShowing)
            setValue ((float) slider.getValue());
    }

    // The gesture spans the whole drag, so its many value changes start only one undo transaction.
    void sliderDragStarted (juce::Slider*) override { beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { endGesture(); }

    juce::Slider& slider;
};

struct ParameterAttachments::ButtonBinding final : Binding, private juce::Button::Listener
{
    ButtonBinding (juce::RangedAudioParameter& p, const std::atomic<float>& plain, juce::UndoManager* um, juce::Button& b)
        : Binding (p, plain, um), button (b)
    {
        refresh();
        button.addListener (this);
    }

    ~ButtonBinding() override { button.removeListener (this); }

    void show (float value) override { button.setToggleState (value >= 0.5f, juce::sendNotificationSync); }

    // A click has no duration, so each one that changes the value is a complete gesture of its
    // own.
    void buttonClicked (juce::Button*) override
    {
        if (! isShowing)
            setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
    }

    juce::Button& button;
};

// The items stand for the parameter's values in order, evenly spread over 0 to 1.
struct ParameterAttachments::ComboBoxBinding final : Binding, private juce::ComboBox::Listener
{
    ComboBoxBinding (juce::RangedAudioParameter& p, const std::atomic<float>& plain, juce::UndoManager* um, juce::ComboBox& c)
        : Binding (p, plain, um), box (c)
    {
        // The box needs its items before it is bound: show() spreads the value over the item
        // count, and items added later do not lead to another show() until the value changes.
        refresh();
        box.addListener (this);
    }

    ~ComboBoxBinding() override { box.removeListener (this); }

    void show (float value) override
    {
        // With five items a normalised 0.5 gives 0.5 * 4 = 2, the third item.
        const auto index = juce::roundToInt (parameter.convertTo0to1 (value) * (float) (box.getNumItems() - 1));
        if (index != box.getSelectedItemIndex())
            box.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    void comboBoxChanged (juce::ComboBox*) override
    {
        if (isShowing)
            return;

        const auto numItems = box.getNumItems();
        // The reverse of show(): index 3 of five items gives 3 / 4 = 0.75. A single item stands
        // for 0, which avoids dividing by zero.
        const auto normalised = numItems > 1 ? (float) box.getSelectedItemIndex() / (float) (numItems - 1) : 0.0f;
        setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
    }

    juce::ComboBox& box;
};

ParameterAttachments::ParameterAttachments (juce::AudioProcessorValueTreeState& tree) : parameters (&tree) {}

// Defined here, where Binding is complete, because destroying the vector deletes the bindings.
ParameterAttachments::~ParameterAttachments() = default;

template <typename Bound, typename Control>
void ParameterAttachments::add (Control& control, const juce::String& parameterID)
{
    control.setComponentID (parameterID);
    if (auto* parameter = parameters->getParameter (parameterID))
        bindings.push_back (std::make_unique<Bound> (*parameter, *parameters->getRawParameterValue (parameterID),
                                                     parameters->undoManager, control));
}

void ParameterAttachments::addSlider (juce::Slider& slider, const juce::String& id) { add<SliderBinding> (slider, id); }
void ParameterAttachments::addButton (juce::Button& button, const juce::String& id) { add<ButtonBinding> (button, id); }
void ParameterAttachments::addComboBox (juce::ComboBox& box, const juce::String& id) { add<ComboBoxBinding> (box, id); }

// Sets components and runs their listeners synchronously, so it belongs on the message thread.
void ParameterAttachments::refresh()
{
    for (auto& binding : bindings)
        binding->refresh();
}
