/*
 * Declares the plug-in's parameters and answers questions about them, mostly from one table.
 * createParameterLayout makes twelve parts' parameters from rows, and partSuffixes and rowOf walk
 * it in the same order, so a PartParam number, an ID suffix and a host index all depend on a row's
 * position. A random range takes the number right after its row's own. IDs join a part's prefix to
 * a suffix, and the look-up functions use them to fetch value pointers from a state built with
 * this layout. Global settings and choke groups follow the per-part block.
 */
#include "ParameterLayout.h"

namespace
{
// Decides the parameter class: value becomes an AudioParameterFloat, choice an
// AudioParameterChoice, for which the numeric columns of the row are not read when it is created.
enum class Kind { value, choice };
enum class Text { standard, noteName, filterModeName, magnitude };

// One row per parameter that is not a random range; rows with a random range
// get their "_Prob" companion appended right after them.
struct Row
{
    const char* suffix;
    const char* name;
    Kind kind;
    // All in the parameter's own units, the default included. A skew below 1 gives the low end
    // more of the control's travel: Carrier_Freq with 0.3 stands at about 316 Hz in the middle,
    // not 1510. Above 1 favours the high end: Level with 1.5 is near -18 dB there.
    float start, end, interval, skew, defaultValue;
    const char* label;
    Text text;
    bool hasRandomRange;
    bool randomisable; // in the randomiser's group of its part
};

constexpr Row rows[] = {
    // suffix, name, kind, start, end, interval, skew, default, label, text, has random range, randomisable
    { "Carrier_Freq",             "Carrier Frequency",           Kind::value,  20.0f,  3000.0f, 0.1f,    0.3f,  220.0f,   "Hz",    Text::standard,       true, true  },
    { "Tuned_Mode",               "Carrier Tuned Mode",          Kind::value,  0.0f,   1.0f,    1.0f,    1.0f,  0.0f,     "",      Text::standard,       false, false },
    { "Carrier_Note",             "Carrier Note",                Kind::value,  0.0f,   127.0f,  1.0f,    1.0f,  36.0f,    "",      Text::noteName,       true, true  },
    { "Carrier_Cents",            "Carrier Cents",               Kind::value,  -100.0f, 100.0f, 1.0f,    1.0f,  0.0f,     "cents", Text::standard,       false, true  },
    { "Modulator_Freq",           "Modulator Frequency",         Kind::value,  20.0f,  3000.0f, 0.1f,    0.3f,  220.0f,   "Hz",    Text::standard,       true, true  },
    { "Modulator_Note",           "Modulator Note",              Kind::value,  0.0f,   127.0f,  1.0f,    1.0f,  36.0f,    "",      Text::noteName,       true, true  },
    { "Modulator_Cents",          "Modulator Cents",             Kind::value,  -100.0f, 100.0f, 1.0f,    1.0f,  0.0f,     "cents", Text::standard,       false, true  },
    { "FM_Depth",                 "FM Depth",                    Kind::value,  0.0f,   100.0f,  0.1f,    0.5f,  0.0f,     "%",     Text::standard,       true, true  },
    { "Oscillator_Feedback",      "Oscillator Feedback",         Kind::value,  0.0f,   100.0f,  0.1f,    0.5f,  0.0f,     "%",     Text::standard,       true, true  },
    { "oscillator_feedback_mode", "Oscillator Feedback Mode",    Kind::choice, 0.0f,   1.0f,    1.0f,    1.0f,  0.0f,     "",      Text::standard,       false, true  },
    { "Amp_Env_Attack",           "Amp Envelope Attack",         Kind::value,  1.0f,   500.0f,  1.0f,    0.5f,  10.0f,    "ms",    Text::standard,       true, false },
    { "Amp_Env_Release",          "Amp Envelope Release",        Kind::value,  1.0f,   2000.0f, 0.1f,    0.3f,  200.0f,   "ms",    Text::standard,       true, true  },
    { "Amp_Env_Attack_Curve",     "Amp Envelope Attack Curve",   Kind::value,  1.0f,   30.0f,   0.001f,  0.5f,  1.0f,     "",      Text::standard,       true, true  },
    { "Amp_Env_Release_Curve",    "Amp Envelope Release Curve",  Kind::value,  1.0f,   30.0f,   0.001f,  0.5f,  1.0f,     "",      Text::standard,       true, true  },
    { "Cutoff",                   "Cutoff",                      Kind::value,  40.0f,  18000.0f, 0.1f,   0.25f, 11000.0f, "Hz",    Text::standard,       true, true  },
    { "Resonance",                "Resonance",                   Kind::value,  0.0f,   100.0f,  0.1f,    0.6f,  0.0f,     "%",     Text::standard,       true, true  },
    { "Filter_Mode",              "Filter Mode",                 Kind::value,  0.0f,   3.0f,    1.0f,    1.0f,  0.0f,     "",      Text::filterModeName, false, true  },
    { "Filter_Mod_Depth",         "Filter Mod Depth",            Kind::value,  -100.0f, 100.0f, 1.0f,    1.0f,  0.0f,     "%",     Text::magnitude,      true, true  },
    { "Pitch_Env_Release",        "Pitch Envelope Release",      Kind::value,  1.0f,   250.0f,  0.1f,    0.3f,  200.0f,   "ms",    Text::standard,       true, true  },
    { "Pitch_Env_Release_Curve",  "Pitch Envelope Release Curve", Kind::value, 1.0f,   30.0f,   0.001f,  0.5f,  1.0f,     "",      Text::standard,       true, true  },
    { "Pitch_Env_Loop",           "Pitch Envelope Loop",         Kind::value,  0.0f,   1.0f,    1.0f,    1.0f,  0.0f,     "",      Text::standard,       false, true  },
    { "Pitch_Env_Depth",          "Pitch Envelope Depth",        Kind::value,  0.0f,   100.0f,  0.1f,    0.5f,  0.0f,     "%",     Text::standard,       true, true  },
    { "Trigger_Probability",      "Trigger Probability",         Kind::value,  0.0f,   100.0f,  0.1f,    1.0f,  100.0f,   "%",     Text::standard,       false, false },
    { "Velocity_Random_Amount",   "Random Velocity",             Kind::value,  0.0f,   100.0f,  0.1f,    1.0f,  0.0f,     "%",     Text::standard,       false, false },
    { "Drive",                    "Drive",                       Kind::value,  0.0f,   1.0f,    0.0001f, 0.3f,  0.0f,     "",      Text::standard,       false, false },
    { "Level",                    "Level",                       Kind::value,  -70.0f, 12.0f,   0.01f,   1.5f,  -6.0f,    "dB",    Text::standard,       false, false },
    { "Velocity_Tracking",        "Velocity Tracking",           Kind::value,  0.0f,   1.0f,    1.0f,    1.0f,  0.0f,     "",      Text::standard,       false, false },
    { "Pan",                      "Pan",                         Kind::value,  -100.0f, 100.0f, 1.0f,    1.0f,  0.0f,     "%",     Text::standard,       false, false },
    { "Solo",                     "Solo",                        Kind::value,  0.0f,   1.0f,    1.0f,    1.0f,  0.0f,     "",      Text::standard,       false, false },
    { "Mute",                     "Mute",                        Kind::value,  0.0f,   1.0f,    1.0f,    1.0f,  0.0f,     "",      Text::standard,       false, false },
};

// These go into parameter IDs, which saved states and hosts refer to, so they must not change. The
// names below are for display: part 1 has the ID C_Sharp_Cutoff and the name C# Cutoff.
const char* const prefixes[] = { "C", "C_Sharp", "D", "D_Sharp", "E", "F", "F_Sharp", "G", "G_Sharp", "A", "A_Sharp", "B" };
const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

juce::String noteNameText (float value, int maximumLength)
{
    const auto text = midiNoteName ((int) value);
    return maximumLength > 0 ? text.substring (0, maximumLength - 1) : text;
}

juce::String filterModeText (float value, int)
{
    static const char* const names[] = { "LPF", "HPF", "BPF", "NOTCH" };
    const auto mode = juce::roundToInt (value);
    // A value that rounds to something outside 0 to 3 gives an empty text instead of reading past
    // the names.
    return (mode >= 0 && mode <= 3) ? names[mode] : "";
}

// The sign of Filter Mod Depth picks the modulation source; only the amount is shown.
juce::String magnitudeText (float value, int)
{
    return juce::String (std::abs (value));
}

std::function<juce::String (float, int)> textFunction (Text text)
{
    switch (text)
    {
        case Text::noteName:       return noteNameText;
        case Text::filterModeName: return filterModeText;
        case Text::magnitude:      return magnitudeText;
        case Text::standard:       break;
    }
    // An empty function tells addPartParameter to leave the framework's own number text in place.
    return nullptr;
}

juce::NormalisableRange<float> rangeOf (const Row& row)
{
    return { row.start, row.end, row.interval, row.skew };
}

// Every random range has the same shape: -1 to 1, no skew, default 0.
void addRandomRange (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                     const juce::String& suffix, const juce::String& name, int part)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (partParameterId (suffix + "_Prob", part, 1), name,
                                                             juce::NormalisableRange<float> (-1.0f, 1.0f, 0.001f, 1.0f),
                                                             0.0f));
}

void addPartParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const Row& row, int part)
{
    const auto name = juce::String (noteNames[part]) + " " + row.name;

    // Returns before the random range is added, while partSuffixes would still list one. A choice
    // row must therefore keep hasRandomRange false, or the numbers after it would no longer match
    // the parameters created.
    if (row.kind == Kind::choice)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (partParameterId (row.suffix, part, 2), name,
                                                                  juce::StringArray { "MODE 1", "MODE 2" }, 0));
        return;
    }

    auto attributes = juce::AudioParameterFloatAttributes().withLabel (row.label);

    if (auto function = textFunction (row.text))
        attributes = attributes.withStringFromValueFunction (std::move (function));

    layout.add (std::make_unique<juce::AudioParameterFloat> (partParameterId (row.suffix, part, 1), name,
                                                             rangeOf (row), row.defaultValue, attributes));

    // Added straight after its base parameter, in the order that partSuffixes and rowOf count on.
    if (row.hasRandomRange)
        addRandomRange (layout, row.suffix, name + " Probability", part);
}

// The 46 suffixes in creation order, which is also the order of PartParam.
const juce::StringArray& partSuffixes()
{
    // Built once, on first use. The list starts Carrier_Freq, Carrier_Freq_Prob, Tuned_Mode,
    // Carrier_Note, Carrier_Note_Prob, so PartParam 3 has to be the carrier note. The table's 30
    // rows and 16 random ranges make the 46; a new row needs a matching PartParam at the same
    // place.
    static const juce::StringArray suffixes = []
    {
        juce::StringArray list;
        for (const auto& row : rows)
        {
            list.add (row.suffix);
            if (row.hasRandomRange)
                list.add (juce::String (row.suffix) + "_Prob");
        }
        jassert (list.size() == numPartParameters);
        return list;
    }();
    return suffixes;
}
} // namespace

juce::String partPrefix (int part)
{
    // A part outside 0 to 11 falls back to the prefix of part 0, so a wrong number yields a valid
    // ID of another part rather than an error.
    return (part >= 1 && part <= 11) ? prefixes[part] : prefixes[0];
}

juce::String midiNoteName (int n)
{
    // Octaves start at -1: note 36 is 36 / 12 - 1 = 2, so C2, note 0 is C-1 and note 127 is G9.
    // Numbers outside the MIDI range give an empty string.
    return (n >= 0 && n <= 127) ? juce::String (noteNames[n % 12]) + juce::String (n / 12 - 1) : juce::String();
}

juce::String partNoteName (int part)
{
    return (part >= 0 && part <= 11) ? noteNames[part] : noteNames[0];
}

juce::String partParameterSuffix (PartParam param)
{
    return partSuffixes()[(int) param];
}

juce::ParameterID partParameterId (const juce::String& suffix, int part, int versionHint)
{
    return { partPrefix (part) + "_" + suffix, versionHint };
}

juce::String chokeGroupParameterId (int part)
{
    // Choke groups are not in the table and have no PartParam, so they get their ID here and are
    // created at the end of the layout.
    return partPrefix (part) + "_Choke";
}

juce::String partParameterIdString (PartParam param, int part)
{
    return partPrefix (part) + "_" + partParameterSuffix (param);
}

// The order of the add calls is the host's parameter order. Each part takes 46 places, so a part's
// parameter has index part * 46 + PartParam; Output Amplitude follows at 552 and the last choke
// group is 577. New parameters belong at the end, with a higher version hint, because JUCE's Audio
// Units sort by that hint first.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int part = 0; part < 12; ++part)
        for (const auto& row : rows)
            addPartParameter (layout, row, part);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::outputAmplitude, 1 },
                                                             "Output Amplitude",
                                                             juce::NormalisableRange<float> (-70.0f, 12.0f, 0.01f, 1.5f),
                                                             0.0f,
                                                             juce::AudioParameterFloatAttributes().withLabel ("dB")));

    // KitExport reads this parameter's normalised value and takes anything below 0.25 as MONO, so
    // adding or moving a choice here affects that test too.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::polyphony, 2 },
                                                              "Polyphony",
                                                              juce::StringArray { "MONO", "NORMAL", "HIGH" }, 1,
                                                              juce::AudioParameterChoiceAttributes().withAutomatable (false)));

    // Appended after everything else, so that no earlier index changes.
    const auto choice = [&layout] (const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 3 }, name, choices, defaultIndex));
    };
    const auto value = [&layout] (const char* id, const char* name, float start, float end, float interval, float defaultValue,
                                  const char* label)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 3 }, name,
                                                                 juce::NormalisableRange<float> (start, end, interval), defaultValue,
                                                                 juce::AudioParameterFloatAttributes().withLabel (label)));
    };
    // The last argument is an index, not a value: Step Rate starts at 1/16 and Fill Rate at 4. The
    // state stores the index as well, so inserting or reordering choices would change what saved
    // states mean.
    choice (ParameterIds::sequencerOn, "Sequencer", { "OFF", "ON" }, 0);
    choice (ParameterIds::pattern, "Pattern", { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L" }, 0);
    choice (ParameterIds::stepRate, "Step Rate", { "1/8", "1/8T", "1/16", "1/16T", "1/32" }, 2);
    value (ParameterIds::swing, "Swing", 50.0f, 75.0f, 0.1f, 50.0f, "%");
    choice (ParameterIds::fillRate, "Fill Rate", { "2", "3", "4", "6", "8" }, 2);
    value (ParameterIds::tempo, "Tempo", 40.0f, 300.0f, 0.01f, 120.0f, "BPM");
    choice (ParameterIds::fillSwitch, "Fill", { "OFF", "ON" }, 0);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::morph, 4 }, "Morph",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f), 0.0f,
                                                             juce::AudioParameterFloatAttributes().withLabel ("%")));

    // With OFF at index 0, the index of every other entry is its MIDI channel number.
    juce::StringArray channels { "OFF" };
    for (int channel = 1; channel <= 16; ++channel)
        channels.add ("CH " + juce::String (channel));
    const auto songChoice = [&layout] (const char* id, const char* name, const juce::StringArray& choices)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 5 }, name, choices, 0));
    };
    songChoice (ParameterIds::chain, "Chain", { "OFF", "ON" });
    songChoice (ParameterIds::patternSelect, "Pattern Select", channels);
    songChoice (ParameterIds::patternSwitch, "Switch", { "END", "BAR", "STEP" });
    songChoice (ParameterIds::autoFill, "Auto Fill", { "OFF", "2", "4", "8", "16", "ENTRY" });
    // The index equals the group number, and 0 means none. KitExport relies on this when it writes
    // the raw value as the SFZ group.
    juce::StringArray chokeGroups { "NONE" };
    for (int group = 1; group <= maxChokeGroup; ++group)
        chokeGroups.add (juce::String (group));
    for (int part = 0; part < 12; ++part)
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { chokeGroupParameterId (part), 5 },
                                                                  partNoteName (part) + " Choke", chokeGroups, 0));
    return layout;
}

namespace
{
// The table row of a per-part parameter, and whether it is the row's random range.
std::pair<const Row*, bool> rowOf (PartParam param)
{
    // Walks the table and takes off one number per row, or two where a random range follows. For
    // PartParam 4, Carrier_Freq leaves 2 and Tuned_Mode leaves 1, which is the random range of
    // Carrier_Note. The pointer refers to the constant table and stays valid.
    auto index = (int) param;
    for (const auto& row : rows)
    {
        if (index == 0)
            return { &row, false };
        if (row.hasRandomRange && index == 1)
            return { &row, true };
        index -= row.hasRandomRange ? 2 : 1;
    }
    jassertfalse;
    return { &rows[0], false };
}
}

juce::NormalisableRange<float> partParameterRange (PartParam param)
{
    const auto [row, isRandomRange] = rowOf (param);
    // Has to match the range that addRandomRange gives the real parameter, as both are written out
    // by hand.
    if (isRandomRange)
        return { -1.0f, 1.0f, 0.001f, 1.0f };
    if (row->kind == Kind::choice)
        return { 0.0f, 1.0f, 1.0f };
    return rangeOf (*row);
}

bool isSteppedPartParameter (PartParam param)
{
    const auto [row, isRandomRange] = rowOf (param);
    // The quotient is the number of steps, so up to four positions count as stepped: Filter_Mode
    // gives 3 / 1 = 3 and passes, a switch gives 1, while Carrier_Note gives 127 and does not.
    // Random ranges are never stepped.
    return ! isRandomRange && (row->kind == Kind::choice || (row->end - row->start) / row->interval <= 3.0f);
}

std::vector<PartParam> randomisablePartParameters()
{
    std::vector<PartParam> result;
    // Looks each row up by its exact suffix, which turns the row into its PartParam number with
    // the random ranges counted in. Only base parameters are returned; their _Prob companions are
    // left out.
    for (const auto& row : rows)
        if (row.randomisable)
            result.push_back ((PartParam) partSuffixes().indexOf (row.suffix));
    return result;
}

PartValuePointers lookUpPartValuePointers (juce::AudioProcessorValueTreeState& state, int part)
{
    // The pointers belong to the state and are good only as long as it lives. They hold plain
    // values in the parameter's units, not normalised ones. Each look-up builds an ID string, so
    // fetch them once and keep them rather than calling this while rendering.
    PartValuePointers pointers;

    for (int i = 0; i < numPartParameters; ++i)
    {
        pointers.values[(size_t) i] = state.getRawParameterValue (partParameterIdString ((PartParam) i, part));
        jassert (pointers.values[(size_t) i] != nullptr);
    }

    return pointers;
}

std::array<const std::atomic<float>*, 12> lookUpChokeGroupValues (juce::AudioProcessorValueTreeState& state)
{
    // Same lifetime as the pointers above. Each value is the choice's index as a float, from 0 for
    // none up to maxChokeGroup, and the array is indexed by part.
    std::array<const std::atomic<float>*, 12> values {};
    for (int part = 0; part < 12; ++part)
    {
        values[(size_t) part] = state.getRawParameterValue (chokeGroupParameterId (part));
        jassert (values[(size_t) part] != nullptr);
    }
    return values;
}
