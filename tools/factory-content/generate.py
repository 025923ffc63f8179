#!/usr/bin/env python3
"""Writes the factory sound documents (*.vlms) and kit documents (*.vlp, with their patterns).

    python3 tools/factory-content/generate.py [--out Resources]

Deterministic: the same descriptions always give byte-identical files. File
names start with the registration index, so sorted file order is the order in
which the instrument registers them.
"""

import argparse
import pathlib
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from chokes import CHOKES  # noqa: E402
from kits import KITS, STANDARD_PANS  # noqa: E402
from morphs import MORPHS  # noqa: E402
from patterns import PATTERNS  # noqa: E402
from chains import CHAINS  # noqa: E402
from params import (KIT_PART_ORDER, PART_PREFIXES, SOUND_ATTRIBUTES, SOUND_B_ORDER, TUNED_GROUP,  # noqa: E402
                    WITH_RANDOM_RANGE, exact_float_text, normalise, range_of, short_float_text, snap)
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
    values.update(plain_values(name, merged))
    return values


def plain_values(name, description):
    """A description in short keys as parameter suffixes and snapped values."""
    values = {}
    for key, value in description.items():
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


# The sequencer's choices, as the instrument names them.
STEP_RATES = ("1/8", "1/8T", "1/16", "1/16T", "1/32")
FILL_RATES = ("2", "3", "4", "6", "8")
PATTERN_NAMES = "ABCDEFGHIJKL"
MAX_STEPS = 32
STEP_FLAGS = {".": (0, 0, 0), "x": (1, 0, 0), "X": (1, 1, 0), "r": (1, 0, 1), "R": (1, 1, 1)}


# What a step holds beside its flags, with the instrument's defaults, in the
# order the instrument writes them.
# A hit without a morph of its own follows the knob.
STEP_VALUES = dict(chance=100, condition="ALWAYS", velocity=100, nudge=0, morph=None)
STEP_RANGES = dict(chance=(1, 100), velocity=(1, 127), nudge=(-12, 12), morph=(0, 100))
CONDITIONS = ("FIRST", "NOT FIRST", "FILL", "NOT FILL", "PREV", "NOT PREV") + tuple(
    f"{a}:{b}" for b in range(2, 9) for a in range(1, b + 1))


def pattern_fields(pattern):
    """A pattern's name, length, step lines and rows (the rows may be left out)."""
    name, length, parts, *rows = pattern
    return name, length, parts, rows[0] if rows else {}


def by_step(given, line):
    """A row's value for each hit of its line, by step from 1: one value for
    all, a dict by step, or a (start, end) ramp rising evenly over the hits."""
    if isinstance(given, dict):
        return given
    hits = [s + 1 for s, char in enumerate(line) if char != "."]
    if isinstance(given, tuple):
        start, end = given
        return {step: round(start + (end - start) * i / max(1, len(hits) - 1)) for i, step in enumerate(hits)}
    return {step: given for step in hits}


def row_steps(line, row):
    """The row length (None: the pattern's) and, by step from 0, the values of
    the row's hits that are not the defaults, as the instrument writes them."""
    steps = {}
    for key, default in STEP_VALUES.items():
        given = row.get(key)
        if given is None:
            continue
        for step, value in by_step(given, line).items():
            if value != default:
                steps.setdefault(step - 1, {})[key] = str(value)
    return row.get("length"), {step: dict(sorted(values.items(), key=lambda item: list(STEP_VALUES).index(item[0])))
                               for step, values in sorted(steps.items())}


def plain_number(value):
    """"57.5", or "54" for a whole number: the way a person types it."""
    return str(int(value)) if float(value).is_integer() else repr(float(value))


def plays(steps):
    return set(steps) != {"."}


def step_masks(steps):
    """The trigger, accent and fill masks of a step line; bit s is step s + 1."""
    masks = [0, 0, 0]
    for step, char in enumerate(steps):
        for flag, is_set in enumerate(STEP_FLAGS[char]):
            masks[flag] |= is_set << step
    return masks


def check_patterns(kit_name, kit_patterns):
    """Rejects what the sequencer could not hold or would silently change, and
    the slips a hand-written step line invites (a step too few or too many)."""
    where = f"{kit_name} patterns"
    if kit_patterns["rate"] not in STEP_RATES:
        raise ValueError(f"{where}: step rate {kit_patterns['rate']!r}")
    if kit_patterns["fill_rate"] not in FILL_RATES:
        raise ValueError(f"{where}: fill rate {kit_patterns['fill_rate']!r}")
    if not 50 <= kit_patterns["swing"] <= 75:
        raise ValueError(f"{where}: swing {kit_patterns['swing']}")
    if not 40 <= kit_patterns["tempo"] <= 300:
        raise ValueError(f"{where}: tempo {kit_patterns['tempo']}")
    names = [pattern_fields(pattern)[0] for pattern in kit_patterns["patterns"]]
    if len(set(names)) != len(names):
        raise ValueError(f"{where}: pattern names repeat: {names}")
    # A to D are the groove, its variation, the break and the fill in every kit.
    if not set("ABCD") <= set(names):
        raise ValueError(f"{where}: A to D are not all there: {names}")
    for pattern in kit_patterns["patterns"]:
        name, length, parts, rows = pattern_fields(pattern)
        where = f"{kit_name} pattern {name}"
        if name not in PATTERN_NAMES:
            raise ValueError(f"{where}: no such pattern")
        if not isinstance(length, int) or not 1 <= length <= MAX_STEPS:
            raise ValueError(f"{where}: length {length!r}")
        if not any(plays(steps) for steps in parts.values()):
            raise ValueError(f"{where}: plays nothing")
        for part, steps in parts.items():
            if part not in range(12):
                raise ValueError(f"{where}: part {part!r}")
            if len(steps) != length:
                raise ValueError(f"{where}, part {part}: {len(steps)} steps in {length}: {steps!r}")
            if set(steps) - set(STEP_FLAGS):
                raise ValueError(f"{where}, part {part}: {steps!r} holds {sorted(set(steps) - set(STEP_FLAGS))}")
        for part, row in rows.items():
            check_row(f"{where}, row {part}", parts.get(part), row)


def check_row(where, line, row):
    """A row's values only where its line plays, inside the row, in range."""
    if line is None or not plays(line):
        raise ValueError(f"{where}: no step line to give values")
    if set(row) - set(STEP_VALUES) - {"length"}:
        raise ValueError(f"{where}: {sorted(set(row) - set(STEP_VALUES) - {'length'})}")
    row_length = row.get("length")
    if row_length is not None and (not isinstance(row_length, int) or not 1 <= row_length <= MAX_STEPS):
        raise ValueError(f"{where}: length {row_length!r}")
    if row_length is not None and plays(line[row_length:]):
        raise ValueError(f"{where}: hits past the row's {row_length} steps: {line!r}")
    for key in STEP_VALUES:
        given = row.get(key)
        if given is None:
            continue
        if isinstance(given, tuple) and (key != "morph" or len(given) != 2):
            raise ValueError(f"{where}: {key} {given!r} is no ramp")
        for step, value in (given.items() if isinstance(given, dict) else [(None, v) for v in by_step(given, line).values()]):
            if step is not None and (step not in range(1, len(line) + 1) or line[step - 1] == "."):
                raise ValueError(f"{where}: {key} at step {step}, where the line {line!r} plays nothing")
            if key == "condition" and value not in CONDITIONS:
                raise ValueError(f"{where}: condition {value!r}")
            if key in STEP_RANGES and (not isinstance(value, int) or not STEP_RANGES[key][0] <= value <= STEP_RANGES[key][1]):
                raise ValueError(f"{where}: {key} {value!r}")


STEPS_PER_BAR = {"1/8": 8, "1/8T": 12, "1/16": 16, "1/16T": 24, "1/32": 32}


def chain_entries(text):
    """ "A*4 B C*2" as (pattern, passes) pairs."""
    entries = []
    for word in text.split():
        name, _, passes = word.partition("*")
        entries.append((name, int(passes) if passes else 1))
    return entries


def check_chain(kit_name, kit_patterns, text):
    """Entries the instrument holds, of patterns the kit has, 16 to 32 bars."""
    lengths = {pattern_fields(pattern)[0]: pattern_fields(pattern)[1] for pattern in kit_patterns["patterns"]}
    entries = chain_entries(text)
    if not 1 <= len(entries) <= 64:
        raise ValueError(f"{kit_name} chain: {len(entries)} entries")
    for name, passes in entries:
        if name not in lengths or not 1 <= passes <= 16:
            raise ValueError(f"{kit_name} chain: {name}*{passes}")
    steps = sum(lengths[name] * passes for name, passes in entries)
    bars = steps / STEPS_PER_BAR[kit_patterns["rate"]]
    if not 16 <= bars <= 32 or bars != int(bars):
        raise ValueError(f"{kit_name} chain: {bars} bars")


def patterns_element(kit_patterns, chain=None):
    """The kit's PATTERNS element, indented as a child of the kit's root."""
    lines = [f'  <PATTERNS version="{patterns_version(kit_patterns)}" rate="{kit_patterns["rate"]}" '
             f'swing="{plain_number(kit_patterns["swing"])}" '
             f'fillRate="{kit_patterns["fill_rate"]}" tempo="{plain_number(kit_patterns["tempo"])}">']
    for name, length, parts, rows in sorted(map(pattern_fields, kit_patterns["patterns"])):
        lines.append(f'    <PATTERN name="{name}" length="{length}">')
        for part, steps in sorted(parts.items()):
            trigger, accent, fill = step_masks(steps)
            if not trigger:
                continue
            part_tag = (f'      <PART index="{part}" trigger="{trigger:08x}" '
                        f'accent="{accent:08x}" fill="{fill:08x}"')
            row_length, values = row_steps(steps, rows.get(part, {}))
            if row_length is not None:
                part_tag += f' length="{row_length}"'
            if not values:
                lines.append(part_tag + "/>")
                continue
            lines.append(part_tag + ">")
            for step, attributes in values.items():
                lines.append(f'        <STEP index="{step}" ' + " ".join(f'{key}="{value}"' for key, value in attributes.items()) + "/>")
            lines.append("      </PART>")
        lines.append("    </PATTERN>")
    if chain:
        lines.append("    <CHAIN>")
        lines.extend(f'      <ENTRY pattern="{name}" passes="{passes}"/>' for name, passes in chain_entries(chain))
        lines.append("    </CHAIN>")
    lines.append("  </PATTERNS>")
    return "\n".join(lines)


def patterns_version(kit_patterns):
    """2 when a pattern gives a row values, as the instrument writes it; else 1."""
    return 2 if any(pattern_fields(pattern)[3] for pattern in kit_patterns["patterns"]) else 1


def check_written_patterns(kit_name, text, kit_patterns, chain):
    """Reads the patterns back from the finished document, as the instrument
    would, and compares them with their step lines."""
    root = ElementTree.fromstring(text.encode("utf-8"))
    element = root.find("PATTERNS")
    if element is None:
        raise ValueError(f"{kit_name}: no PATTERNS element")
    settings = dict(version=str(patterns_version(kit_patterns)), rate=kit_patterns["rate"], swing=plain_number(kit_patterns["swing"]),
                    fillRate=kit_patterns["fill_rate"], tempo=plain_number(kit_patterns["tempo"]))
    if element.attrib != settings:
        raise ValueError(f"{kit_name}: settings read back as {element.attrib}")
    expected = {name: (length, {part: (steps, *row_steps(steps, rows.get(part, {})))
                                for part, steps in parts.items() if plays(steps)})
                for name, length, parts, rows in map(pattern_fields, kit_patterns["patterns"])}
    written_chain = [(entry.get("pattern"), int(entry.get("passes"))) for entry in element.findall("CHAIN/ENTRY")]
    if written_chain != chain_entries(chain):
        raise ValueError(f"{kit_name}: the chain reads back as {written_chain}")
    read = {}
    for pattern in element.findall("PATTERN"):
        length = int(pattern.get("length"))
        parts = {}
        for part in pattern:
            trigger, accent, fill = (int(part.get(flag), 16) for flag in ("trigger", "accent", "fill"))
            if (accent | fill) & ~trigger or trigger >> length:
                raise ValueError(f"{kit_name} pattern {pattern.get('name')}: flags without a trigger or past the end")
            line = "".join(".xXrR"[((trigger >> s) & 1) * (1 + ((accent >> s) & 1) + 2 * ((fill >> s) & 1))]
                           for s in range(length))
            row_length = int(part.get("length")) if part.get("length") is not None else None
            values = {int(step.get("index")): {key: value for key, value in step.attrib.items() if key != "index"}
                      for step in part}
            parts[int(part.get("index"))] = (line, row_length, values)
        read[pattern.get("name")] = (length, parts)
    if read != expected:
        raise ValueError(f"{kit_name}: the patterns read back differ from their step lines")


def sounds_b_element(kit_name, names, kit_values, morphs):
    """The kit's SOUNDS_B element, indented as a child of the kit's root: for
    each part with changes, every value its B holds, as the instrument writes
    them. A part's A as a kit load leaves it: the tuned-mode group and the
    feedback mode at their defaults."""
    lines = ["  <SOUNDS_B>"]
    for part, (suffix, changes) in sorted(morphs.items()):
        if part not in range(12):
            raise ValueError(f"{kit_name} B: part {part!r}")
        where = f"{kit_name} B, part {part}"
        if not changes:
            raise ValueError(f"{where}: no changes")
        a = {key: kit_values[part].get(key, range_of(key)[4]) for key in SOUND_B_ORDER}
        b = dict(a)
        for key, value in plain_values(where, changes).items():
            if value == a[key]:
                raise ValueError(f"{where}: {key} {value} is A's already")
            b[key] = value
        attributes = [f'part="{PART_PREFIXES[part]}"', f'name="{names[part]}_{suffix}"']
        attributes += [f'{key}="{short_float_text(b[key])}"' for key in SOUND_B_ORDER]
        lines.append("    <PART " + " ".join(attributes) + "/>")
    lines.append("  </SOUNDS_B>")
    return "\n".join(lines)


def kit_document(kit_name, output_amplitude, parts, sounds, level_offset=0.0, patterns=None, morphs=None, chain=None,
                 chokes=None):
    names = []
    kit_values = []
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
        kit_values.append(values)

        prefix = PART_PREFIXES[index]
        for suffix in KIT_PART_ORDER:
            if suffix in TUNED_GROUP:
                params.append(f'  <PARAM id="{prefix}_{suffix}"/>')
            else:
                params.append(f'  <PARAM id="{prefix}_{suffix}" value="{exact_float_text(values[suffix])}"/>')

    params.append(f'  <PARAM id="Output_Amplitude" value="{exact_float_text(snap("Output_Amplitude", output_amplitude))}"/>')
    for index, group in sorted((chokes or {}).items()):
        params.append(f'  <PARAM id="{PART_PREFIXES[index]}_Choke" value="{group}"/>')

    root = [f'{prefix}_Sound_Name="{name}"' for prefix, name in zip(PART_PREFIXES, names)]
    root.append(f'Kit_Name="{kit_name}"')
    if patterns is not None:
        params.append(patterns_element(patterns, chain))
    if morphs:
        params.append(sounds_b_element(kit_name, names, kit_values, morphs))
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

    kit_names = [kit[0] for kit in KITS]
    if sorted(PATTERNS) != sorted(kit_names):
        raise ValueError(f"patterns are written for {sorted(PATTERNS)}, the kits are {sorted(kit_names)}")
    if sorted(CHAINS) != sorted(kit_names):
        raise ValueError(f"chains are written for {sorted(CHAINS)}, the kits are {sorted(kit_names)}")
    if sorted(MORPHS) != sorted(kit_names):
        raise ValueError(f"sounds B are written for {sorted(MORPHS)}, the kits are {sorted(kit_names)}")
    if not set(CHOKES) <= set(kit_names):
        raise ValueError(f"choke groups are written for {sorted(set(CHOKES) - set(kit_names))}, which are no kits")
    kit_files = {}
    for index, (kit_name, output_amplitude, parts, *level_offset) in enumerate(KITS):
        if len(parts) != 12:
            raise ValueError(f"{kit_name} has {len(parts)} parts")
        check_patterns(kit_name, PATTERNS[kit_name])
        check_chain(kit_name, PATTERNS[kit_name], CHAINS[kit_name])
        text = kit_document(kit_name, output_amplitude, parts, sounds, *level_offset,
                            patterns=PATTERNS[kit_name], morphs=MORPHS[kit_name], chain=CHAINS[kit_name],
                            chokes=CHOKES.get(kit_name))
        check_written_patterns(kit_name, text, PATTERNS[kit_name], CHAINS[kit_name])
        kit_files[f"{index:02d}_{kit_name}.vlp"] = text

    write_folder(out / "FactorySounds", sound_files)
    write_folder(out / "FactoryKits", kit_files)
    print(f"{len(sound_files)} sounds, {len(kit_files)} kits written to {out}")


if __name__ == "__main__":
    main()
