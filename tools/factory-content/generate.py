#!/usr/bin/env python3
"""Writes the factory sound documents (*.vlms) and kit documents (*.vlp).

    python3 tools/factory-content/generate.py [--out Resources]

Deterministic: the same descriptions always give byte-identical files. File
names start with the registration index, so sorted file order is the order in
which the instrument registers them.
"""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from kits import KITS, STANDARD_PANS  # noqa: E402
from params import (KIT_PART_ORDER, PART_PREFIXES, SOUND_ATTRIBUTES, TUNED_GROUP, WITH_RANDOM_RANGE,  # noqa: E402
                    exact_float_text, normalise, snap)
from sounds import CATEGORY_BASE, COMMON, KEYS, MODES, SOUNDS  # noqa: E402

XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n\n'

# Sound parameters stored by both documents (the tuned-mode group aside).
SOUND_PARAMETERS = [a for a in SOUND_ATTRIBUTES if a not in TUNED_GROUP + ["use_tuned_mode", "Sound_Name"]]


def sound_values(name, description):
    """Plain values of every sound parameter, snapped to the parameter's steps."""
    category = name.split("_")[0]
    merged = dict(COMMON)
    merged.update(CATEGORY_BASE[category])
    merged.update(description)

    values = {suffix: 0.0 for suffix in SOUND_PARAMETERS}
    for key, value in merged.items():
        is_range = key.startswith("~")
        suffix = KEYS[key.lstrip("~")]
        if suffix == "Filter_Mode" and not is_range:
            value = MODES[value]
        if is_range:
            if suffix not in WITH_RANDOM_RANGE:
                raise ValueError(f"{name}: {suffix} has no random range")
            suffix += "_Prob"
        values[suffix] = snap(suffix, float(value))
    return values


def number_text(value):
    return repr(float(value))


def sound_document(name, values):
    attributes = []
    for attribute in SOUND_ATTRIBUTES:
        if attribute == "use_tuned_mode":
            text = "1"
        elif attribute == "Sound_Name":
            text = name
        elif attribute in ("Carrier_Note", "Modulator_Note"):
            text = number_text(normalise(attribute, 36.0))
        elif attribute in TUNED_GROUP:
            # Tuned mode off, no detune, no note variation: the defaults.
            text = number_text(normalise(attribute, 0.0))
        else:
            text = number_text(normalise(attribute, values[attribute]))
        attributes.append(f'{attribute}="{text}"')
    return XML_DECLARATION + "<VELMORIN_SOUND " + "\n                ".join(attributes) + "/>\n"


def kit_document(kit_name, output_amplitude, parts, sounds, level_offset=0.0):
    names = []
    params = []
    for index, entry in enumerate(parts):
        sound_name, kit_settings = (entry, {}) if isinstance(entry, str) else entry
        names.append(sound_name)
        values = dict(sounds[sound_name])
        values["Level"] = snap("Level", kit_settings.get("level", values["Level"] + level_offset))
        values["Pan"] = snap("Pan", kit_settings.get("pan", STANDARD_PANS[index]))
        values["Trigger_Probability"] = snap("Trigger_Probability", kit_settings.get("trig", 100.0))
        values["Velocity_Random_Amount"] = snap("Velocity_Random_Amount", kit_settings.get("velrand", 0.0))
        values["Solo"] = values["Mute"] = 0.0

        prefix = PART_PREFIXES[index]
        for suffix in KIT_PART_ORDER:
            if suffix in TUNED_GROUP:
                params.append(f'  <PARAM id="{prefix}_{suffix}"/>')
            else:
                params.append(f'  <PARAM id="{prefix}_{suffix}" value="{exact_float_text(values[suffix])}"/>')

    params.append(f'  <PARAM id="Output_Amplitude" value="{exact_float_text(snap("Output_Amplitude", output_amplitude))}"/>')

    root = [f'{prefix}_Sound_Name="{name}"' for prefix, name in zip(PART_PREFIXES, names)]
    root.append(f'Kit_Name="{kit_name}"')
    return XML_DECLARATION + "<Velmorin " + " ".join(root) + ">\n" + "\n".join(params) + "\n</Velmorin>\n"


def write_folder(folder, files):
    folder.mkdir(parents=True, exist_ok=True)
    for stale in folder.iterdir():
        if stale.is_file() and stale.name not in files:
            stale.unlink()
    for file_name, text in files.items():
        path = folder / file_name
        if not path.exists() or path.read_text(encoding="utf-8") != text:
            path.write_text(text, encoding="utf-8", newline="\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(pathlib.Path(__file__).resolve().parents[2] / "Resources"))
    args = parser.parse_args()
    out = pathlib.Path(args.out)

    sounds = {}
    sound_files = {}
    for index, (name, description) in enumerate(SOUNDS):
        if name in sounds:
            raise ValueError(f"duplicate sound name {name}")
        sounds[name] = sound_values(name, description)
        sound_files[f"{index:03d}_{name}.vlms"] = sound_document(name, sounds[name])

    signatures = {}
    for name, values in sounds.items():
        signature = tuple(sorted(values.items()))
        if signature in signatures:
            raise ValueError(f"{name} is identical to {signatures[signature]}")
        signatures[signature] = name

    kit_files = {}
    for index, (kit_name, output_amplitude, parts, *level_offset) in enumerate(KITS):
        if len(parts) != 12:
            raise ValueError(f"{kit_name} has {len(parts)} parts")
        kit_files[f"{index:02d}_{kit_name}.vlp"] = kit_document(kit_name, output_amplitude, parts, sounds, *level_offset)

    write_folder(out / "FactorySounds", sound_files)
    write_folder(out / "FactoryKits", kit_files)
    print(f"{len(sound_files)} sounds, {len(kit_files)} kits written to {out}")


if __name__ == "__main__":
    main()
