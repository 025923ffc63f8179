"""The per-part parameter table as the instrument defines it (ParameterLayout.cpp):
ranges, steps and skews, so that normalised values can be computed exactly as
juce::NormalisableRange does it."""

import decimal
import struct

# suffix: (start, end, interval, skew, default)
RANGES = {
    "Carrier_Freq": (20.0, 3000.0, 0.1, 0.3, 220.0),
    "Tuned_Mode": (0.0, 1.0, 1.0, 1.0, 0.0),
    "Carrier_Note": (0.0, 127.0, 1.0, 1.0, 36.0),
    "Carrier_Cents": (-100.0, 100.0, 1.0, 1.0, 0.0),
    "Modulator_Freq": (20.0, 3000.0, 0.1, 0.3, 220.0),
    "Modulator_Note": (0.0, 127.0, 1.0, 1.0, 36.0),
    "Modulator_Cents": (-100.0, 100.0, 1.0, 1.0, 0.0),
    "FM_Depth": (0.0, 100.0, 0.1, 0.5, 0.0),
    "Oscillator_Feedback": (0.0, 100.0, 0.1, 0.5, 0.0),
    "oscillator_feedback_mode": (0.0, 1.0, 1.0, 1.0, 0.0),
    "Amp_Env_Attack": (1.0, 500.0, 1.0, 0.5, 10.0),
    "Amp_Env_Release": (1.0, 2000.0, 0.1, 0.3, 200.0),
    "Amp_Env_Attack_Curve": (1.0, 30.0, 0.001, 0.5, 1.0),
    "Amp_Env_Release_Curve": (1.0, 30.0, 0.001, 0.5, 1.0),
    "Cutoff": (40.0, 18000.0, 0.1, 0.25, 11000.0),
    "Resonance": (0.0, 100.0, 0.1, 0.6, 0.0),
    "Filter_Mode": (0.0, 3.0, 1.0, 1.0, 0.0),
    "Filter_Mod_Depth": (-100.0, 100.0, 1.0, 1.0, 0.0),
    "Pitch_Env_Release": (1.0, 250.0, 0.1, 0.3, 200.0),
    "Pitch_Env_Release_Curve": (1.0, 30.0, 0.001, 0.5, 1.0),
    "Pitch_Env_Loop": (0.0, 1.0, 1.0, 1.0, 0.0),
    "Pitch_Env_Depth": (0.0, 100.0, 0.1, 0.5, 0.0),
    "Trigger_Probability": (0.0, 100.0, 0.1, 1.0, 100.0),
    "Velocity_Random_Amount": (0.0, 100.0, 0.1, 1.0, 0.0),
    "Drive": (0.0, 1.0, 0.0001, 0.3, 0.0),
    "Level": (-70.0, 12.0, 0.01, 1.5, -6.0),
    "Velocity_Tracking": (0.0, 1.0, 1.0, 1.0, 0.0),
    "Pan": (-100.0, 100.0, 1.0, 1.0, 0.0),
    "Solo": (0.0, 1.0, 1.0, 1.0, 0.0),
    "Mute": (0.0, 1.0, 1.0, 1.0, 0.0),
    "Output_Amplitude": (-70.0, 12.0, 0.01, 1.5, 0.0),
}
PROB_RANGE = (-1.0, 1.0, 0.001, 1.0, 0.0)

# Parameters that have a random-range companion "<suffix>_Prob".
WITH_RANDOM_RANGE = [
    "Carrier_Freq", "Carrier_Note", "Modulator_Freq", "Modulator_Note", "FM_Depth",
    "Oscillator_Feedback", "Amp_Env_Attack", "Amp_Env_Release", "Amp_Env_Attack_Curve",
    "Amp_Env_Release_Curve", "Cutoff", "Resonance", "Filter_Mod_Depth", "Pitch_Env_Release",
    "Pitch_Env_Release_Curve", "Pitch_Env_Depth",
]

PART_PREFIXES = ["C", "C_Sharp", "D", "D_Sharp", "E", "F", "F_Sharp", "G", "G_Sharp", "A", "A_Sharp", "B"]

# A sound document's attributes in the order factory sounds store them.
SOUND_ATTRIBUTES = [
    "Carrier_Freq", "Carrier_Freq_Prob", "Modulator_Freq", "Modulator_Freq_Prob",
    "FM_Depth", "FM_Depth_Prob", "Oscillator_Feedback", "Oscillator_Feedback_Prob",
    "Cutoff", "Cutoff_Prob", "Resonance", "Resonance_Prob", "Filter_Mode",
    "Filter_Mod_Depth", "Filter_Mod_Depth_Prob", "Amp_Env_Attack", "Amp_Env_Attack_Prob",
    "Amp_Env_Release", "Amp_Env_Release_Prob", "Amp_Env_Attack_Curve", "Amp_Env_Attack_Curve_Prob",
    "Amp_Env_Release_Curve", "Amp_Env_Release_Curve_Prob", "Pitch_Env_Release", "Pitch_Env_Release_Prob",
    "Pitch_Env_Release_Curve", "Pitch_Env_Release_Curve_Prob", "Pitch_Env_Loop",
    "Pitch_Env_Depth", "Pitch_Env_Depth_Prob", "Level", "Velocity_Tracking", "Drive",
    "use_tuned_mode", "Tuned_Mode", "Carrier_Note", "Carrier_Note_Prob", "Carrier_Cents",
    "Modulator_Note", "Modulator_Note_Prob", "Modulator_Cents", "Sound_Name",
]

TUNED_GROUP = ["Tuned_Mode", "Carrier_Note", "Carrier_Note_Prob", "Carrier_Cents",
               "Modulator_Note", "Modulator_Note_Prob", "Modulator_Cents"]

# A kit's PARAM entries for one part: the per-part parameters in creation order
# without the feedback mode, the tuned-mode group moved to the end (written
# without a value, so loading a kit resets it).
KIT_PART_ORDER = [
    "Carrier_Freq", "Carrier_Freq_Prob", "Modulator_Freq", "Modulator_Freq_Prob",
    "FM_Depth", "FM_Depth_Prob", "Oscillator_Feedback", "Oscillator_Feedback_Prob",
    "Amp_Env_Attack", "Amp_Env_Attack_Prob", "Amp_Env_Release", "Amp_Env_Release_Prob",
    "Amp_Env_Attack_Curve", "Amp_Env_Attack_Curve_Prob", "Amp_Env_Release_Curve", "Amp_Env_Release_Curve_Prob",
    "Cutoff", "Cutoff_Prob", "Resonance", "Resonance_Prob", "Filter_Mode",
    "Filter_Mod_Depth", "Filter_Mod_Depth_Prob", "Pitch_Env_Release", "Pitch_Env_Release_Prob",
    "Pitch_Env_Release_Curve", "Pitch_Env_Release_Curve_Prob", "Pitch_Env_Loop",
    "Pitch_Env_Depth", "Pitch_Env_Depth_Prob", "Trigger_Probability", "Velocity_Random_Amount",
    "Drive", "Level", "Velocity_Tracking", "Pan", "Solo", "Mute",
] + TUNED_GROUP

# What a sound B holds, in the order the instrument writes it: every per-part
# parameter in creation order but Pan, Trigger Probability, Random Velocity,
# Solo and Mute, which stay the part's own.
SOUND_B_ORDER = [
    "Carrier_Freq", "Carrier_Freq_Prob", "Tuned_Mode", "Carrier_Note", "Carrier_Note_Prob", "Carrier_Cents",
    "Modulator_Freq", "Modulator_Freq_Prob", "Modulator_Note", "Modulator_Note_Prob", "Modulator_Cents",
    "FM_Depth", "FM_Depth_Prob", "Oscillator_Feedback", "Oscillator_Feedback_Prob", "oscillator_feedback_mode",
    "Amp_Env_Attack", "Amp_Env_Attack_Prob", "Amp_Env_Release", "Amp_Env_Release_Prob",
    "Amp_Env_Attack_Curve", "Amp_Env_Attack_Curve_Prob", "Amp_Env_Release_Curve", "Amp_Env_Release_Curve_Prob",
    "Cutoff", "Cutoff_Prob", "Resonance", "Resonance_Prob", "Filter_Mode", "Filter_Mod_Depth", "Filter_Mod_Depth_Prob",
    "Pitch_Env_Release", "Pitch_Env_Release_Prob", "Pitch_Env_Release_Curve", "Pitch_Env_Release_Curve_Prob",
    "Pitch_Env_Loop", "Pitch_Env_Depth", "Pitch_Env_Depth_Prob", "Drive", "Level", "Velocity_Tracking",
]


def range_of(suffix):
    return PROB_RANGE if suffix.endswith("_Prob") else RANGES[suffix]


def snap(suffix, value):
    """The nearest legal value, as the parameter would store it (kept in double)."""
    start, end, interval, _, _ = range_of(suffix)
    value = start + interval * round((value - start) / interval)
    value = min(max(value, start), end)
    return round(value, 6) + 0.0  # + 0.0 turns -0.0 into 0.0


def normalise(suffix, value):
    """juce::NormalisableRange::convertTo0to1 without symmetric skew."""
    start, end, _, skew, _ = range_of(suffix)
    proportion = min(max((value - start) / (end - start), 0.0), 1.0)
    return proportion if skew == 1.0 else proportion ** skew


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def exact_float_text(value):
    """The full decimal expansion of the single-precision value: 28.7 gives
    "28.700000762939453125", 100 gives "100"."""
    text = format(decimal.Decimal(float32(value) + 0.0), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def short_float_text(value):
    """The shortest plain decimal that reads back as the same single-precision
    value: 28.7 gives "28.7", 0.0001 gives "0.0001"."""
    target = float32(value)
    for decimals in range(0, 40):
        text = f"{target:.{decimals}f}"
        if float32(float(text)) == target:
            text = text.rstrip("0").rstrip(".") if "." in text else text
            return "0" if text in ("-0", "") else text
    raise ValueError(f"no short text for {value!r}")
