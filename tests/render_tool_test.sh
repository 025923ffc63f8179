#!/usr/bin/env bash
# Command-line behaviour of velmorin-render: clear one-line errors with a
# non-zero exit for bad input, and working renders of a MIDI file and the demo.
set -uo pipefail

render=${1:?usage: render_tool_test.sh PATH_TO_VELMORIN_RENDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Never touch the real user's presets.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
presets="$XDG_CONFIG_HOME/Norvak_Sonics/Presets/Velmorin_1_3"

expect_failure() {
  local description=$1; shift
  local stderr_file="$work/stderr"
  if "$render" "$@" >/dev/null 2>"$stderr_file"; then
    echo "FAIL: $description: exit code 0"; failures=$((failures + 1)); return
  fi
  local code=$?
  if [ "$code" -ge 128 ]; then
    echo "FAIL: $description: crashed ($code)"; failures=$((failures + 1)); return
  fi
  if [ "$(wc -l < "$stderr_file")" -ne 1 ] || ! grep -q '^velmorin-render: ' "$stderr_file"; then
    echo "FAIL: $description: expected one error line, got:"; cat "$stderr_file"; failures=$((failures + 1)); return
  fi
  echo "ok: $description: $(cat "$stderr_file")"
}

expect_failure "unknown option" --bogus
expect_failure "rate without value" --rate
expect_failure "rate not a number" --rate fast
expect_failure "rate out of range" --rate 100
expect_failure "block of zero" --block 0
expect_failure "fractional block" --block 12.5
expect_failure "two MIDI files" a.mid b.mid
expect_failure "missing MIDI file" "$work/missing.mid"
printf 'not a midi file' > "$work/garbage.mid"
expect_failure "unreadable MIDI file" "$work/garbage.mid"
expect_failure "unwritable output" --output /proc/velmorin.wav --tail 0.1
expect_failure "one-shots without folder" --oneshots
expect_failure "zero variations" --oneshots "$work/shots" --variations 0
expect_failure "one-shots with a MIDI file" --oneshots "$work/shots" a.mid
expect_failure "unwritable one-shot folder" --oneshots /proc/velmorin-shots
expect_failure "unknown kit" --kit No_Such_Kit
expect_failure "fractional seed" --seed 1.5
printf '<Velmorin><PARAM' > "$work/broken.vlp"
expect_failure "malformed kit file" --kit "$work/broken.vlp"
expect_failure "state that is not a state" --state "$work/broken.vlp"
expect_failure "missing state" --state "$work/none.bin"

# Pattern renders and MIDI files: bad input exits with 2.
expect_code() {
  local code=$1; shift
  "$render" "$@" >/dev/null 2>&1
  local got=$?
  if [ "$got" -eq "$code" ]; then echo "ok: exit $code for $*"; else echo "FAIL: exit $got, not $code, for $*"; failures=$((failures + 1)); fi
}
expect_failure "unknown pattern letter" --pattern M
expect_code 2 --pattern M
expect_code 2 --pattern A --bars 0
expect_code 2 --pattern A --bars 65
expect_code 2 --pattern A --bpm 39
expect_code 2 --pattern A --bpm 301
expect_code 2 --pattern A --midi-out /proc/velmorin.mid
expect_code 2 --pattern A --tail 0 --bars 1 --output /proc/velmorin.wav
expect_failure "--midi-out without a pattern" --midi-out "$work/x.mid"
expect_failure "--fill without a pattern" --fill
expect_failure "morph out of range" --morph 101
expect_failure "morph not a number" --morph half
expect_failure "morph for an SFZ export" --sfz "$work/sfz" --morph 50
expect_failure "unknown kit B" --kit-b No_Such_Kit

# Chains and imports: bad input exits with 2 and names what is wrong.
expect_failure "a chain with an unknown pattern" --chain "A*2 Q"
expect_code 2 --chain "A*2 Q"
expect_code 2 --chain "A*0"
expect_code 2 --chain "A*17"
expect_code 2 --chain "A*x"
expect_code 2 --chain ""
expect_code 2 --chain "$(printf 'A %.0s' $(seq 65))"
expect_code 2 --chain A --pattern B
expect_code 2 --song --midi-out "$work/x.mid" --select-channel 17
expect_code 2 --song --midi-out "$work/x.mid" --select-channel 0
expect_code 2 --pattern A --select-channel 3
expect_code 2 --auto-fill 3 --pattern A
printf '<Velmorin><PATTERNS/></Velmorin>' > "$work/no-chain.vlp"
expect_failure "a song of a kit without a chain" --song --kit "$work/no-chain.vlp"
expect_failure "--import-midi without a pattern" --import-midi "$work/x.mid"
expect_failure "--import-midi of a file that is no MIDI file" --import-midi "$work/garbage.mid" --pattern A --kit-out "$work/k.vlp"

# A one-track MIDI file: note 60 on at tick 0, off at tick 96 (96 ticks per quarter).
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x0c\x00\x90\x3c\x64\x60\x80\x3c\x00\x00\xff\x2f\x00' > "$work/one-note.mid"
if out=$("$render" "$work/one-note.mid" --rate 44100 --block 17 --tail 0.5 --output "$work/one.wav" 2>&1) \
   && [ -s "$work/one.wav" ] && grep -q 'peak -' <<<"$out"; then
  echo "ok: MIDI file render: $out"
else
  echo "FAIL: MIDI file render: $out"; failures=$((failures + 1))
fi

if out=$("$render" --multi --tail 0.2 --output "$work/parts.wav" 2>&1) \
   && [ "$(ls "$work"/parts_*.wav | wc -l)" -eq 12 ]; then
  echo "ok: multi-out demo render wrote 12 files"
else
  echo "FAIL: multi-out demo render: $out"; failures=$((failures + 1))
fi

# A factory song for its whole length: Hardcore's chain is 20 bars at 180 BPM, 26.67 s and the tail.
if out=$("$render" --kit Hardcore_Kit --song --tail 0 --output "$work/song.wav" 2>&1) && grep -q ': 26.67 s' <<<"$out"; then
  echo "ok: --song: $out"
else
  echo "FAIL: --song: $out"; failures=$((failures + 1))
fi

# A pattern's file read into another pattern, written as a kit, plays the same hits.
"$render" --kit Technoid_Kit --pattern A --bars 1 --seed 4 --midi-out "$work/a.mid" >/dev/null 2>&1
if out=$("$render" --kit Technoid_Kit --import-midi "$work/a.mid" --pattern F --kit-out "$work/imported.vlp" 2>&1) \
   && "$render" --kit "$work/imported.vlp" --pattern F --bars 1 --seed 4 --midi-out "$work/f.mid" >/dev/null 2>&1 \
   && cmp -s "$work/a.mid" "$work/f.mid" && [ ! -e "$work/velmorin-demo.wav" ]; then
  echo "ok: --import-midi and --kit-out: $out"
else
  echo "FAIL: --import-midi and --kit-out: $out"; failures=$((failures + 1))
fi

# A kit file whose part C is muted silences note 60.
printf '<Velmorin><PARAM id="C_Mute" value="1"/></Velmorin>' > "$work/muted.vlp"
if out=$("$render" "$work/one-note.mid" --kit "$work/muted.vlp" --tail 0.3 --output "$work/muted.wav" 2>&1) \
   && grep -q 'peak silent' <<<"$out"; then
  echo "ok: kit file: $out"
else
  echo "FAIL: kit file: $out"; failures=$((failures + 1))
fi

# The same through a saved host state blob ("VC2!", length, text, zero).
xml='<Velmorin><PARAM id="C_Mute" value="1"/></Velmorin>'
length=${#xml}
printf "VC2!\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8)))\\x00\\x00%s\\x00" "$xml" > "$work/state.bin"
if out=$("$render" "$work/one-note.mid" --state "$work/state.bin" --tail 0.3 --output "$work/state.wav" 2>&1) \
   && grep -q 'peak silent' <<<"$out"; then
  echo "ok: state: $out"
else
  echo "FAIL: state: $out"; failures=$((failures + 1))
fi

# A program change in the MIDI file loads kit 0 of the MIDI folder before the note.
mkdir -p "$presets/MIDI"
cp "$work/muted.vlp" "$presets/MIDI/first.vlp"
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x0f\x00\xc0\x00\x60\x90\x3c\x64\x60\x80\x3c\x00\x00\xff\x2f\x00' > "$work/program.mid"
if out=$("$render" "$work/program.mid" --tail 0.3 --output "$work/program.wav" 2>&1) \
   && grep -q 'peak silent' <<<"$out"; then
  echo "ok: program change: $out"
else
  echo "FAIL: program change: $out"; failures=$((failures + 1))
fi

# The same seed gives identical files when random ranges vary every hit; another seed does not.
printf '<Velmorin><PARAM id="C_Cutoff_Prob" value="0.8"/><PARAM id="C_Trigger_Probability" value="60"/></Velmorin>' > "$work/random.vlp"
for name in a b c; do
  seed=7; [ "$name" = c ] && seed=8
  "$render" --kit "$work/random.vlp" --seed "$seed" --tail 0.2 --output "$work/seed_$name.wav" >/dev/null 2>&1
done
if cmp -s "$work/seed_a.wav" "$work/seed_b.wav" && ! cmp -s "$work/seed_a.wav" "$work/seed_c.wav"; then
  echo "ok: --seed renders reproducibly"
else
  echo "FAIL: --seed: same seed differs or another seed is identical"; failures=$((failures + 1))
fi

# One file per part and variation, named by part and sound, each shorter than
# the longest possible hit.
if out=$("$render" --oneshots "$work/shots" --kit Leftfield_Kit --variations 2 2>&1) \
   && [ "$(ls "$work"/shots/*.wav | wc -l)" -eq 24 ] \
   && [ -s "$work/shots/01_C_KICK_Dust_2.wav" ] && [ -s "$work/shots/12_B_SYNTH_TunnelBass_1.wav" ] \
   && ! grep -qv ': [0-2]\.[0-9][0-9] s$' <<<"$out"; then
  echo "ok: one-shot export wrote 24 trimmed files"
else
  echo "FAIL: one-shot export: $out"; failures=$((failures + 1))
fi

# The sequencer plays a factory pattern: the same hits, to the sample, in
# blocks of 32 and of 512 (the waves differ only where a block's settings
# apply, so they are compared where the first hit starts). At 120 BPM the bar
# ends inside a block of 512, where the transport must stop all the same: the
# bar's 96000 frames and the 4000 after it (past the 104-byte header) must
# match, where the extra downbeat of a late stop would sound; the tail after
# them may differ by the high-pass's state snapped to zero at other block ends
# (below 1e-8).
for case in "130 all" "120 $((104 + 100000 * 8))"; do
  read -r bpm bytes <<< "$case"
  for block in 32 512; do
    "$render" --kit Technoid_Kit --pattern A --bars 1 --bpm "$bpm" --seed 3 --tail 0.5 --block "$block" --output "$work/loop_$block.wav" >"$work/loop_$block.txt" 2>&1
  done
  limit=()
  [ "$bytes" = all ] || limit=(-n "$bytes")
  if grep -q 'peak -' "$work/loop_32.txt" && cmp -s "${limit[@]}" "$work/loop_32.wav" "$work/loop_512.wav"; then
    echo "ok: pattern render at $bpm BPM, identical in blocks of 32 and 512: $(cat "$work/loop_512.txt")"
  else
    echo "FAIL: pattern render at $bpm BPM: $(cat "$work/loop_32.txt" "$work/loop_512.txt")"; failures=$((failures + 1))
  fi
done

# A pattern as a standard MIDI file: type 0, one track, 960 ticks a quarter.
if out=$("$render" --kit Technoid_Kit --pattern A --bpm 130 --midi-out "$work/a.mid" 2>&1) \
   && [ "$(head -c 14 "$work/a.mid" | od -An -tx1 | tr -d ' \n')" = "4d546864000000060000000103c0" ]; then
  echo "ok: pattern MIDI file: $out"
else
  echo "FAIL: pattern MIDI file: $out"; failures=$((failures + 1))
fi

# The tempo is the kit's unless told.
if out=$("$render" --kit Hardcore_Kit --pattern A --midi-out "$work/h.mid" 2>&1) && grep -q ' at 180 BPM$' <<<"$out"; then
  echo "ok: the kit's tempo: $out"
else
  echo "FAIL: the kit's tempo: $out"; failures=$((failures + 1))
fi

# Step values: without --bars the file holds the bars after which everything
# starts over (a row of 12 over 16ths: 3), cut at 16 and saying so; chance
# follows the seed.
steps='<PART index="0" trigger="00000fff" accent="00000000" fill="00000000" length="12"><STEP index="0" chance="50"/><STEP index="3" chance="50"/><STEP index="6" chance="50"/><STEP index="9" chance="50"/></PART>'
printf '<Velmorin><PATTERNS version="2" rate="1/16" tempo="120"><PATTERN name="A" length="16">%s</PATTERN><PATTERN name="B" length="16"><PART index="1" trigger="00000001" accent="00000000" fill="00000000" length="31"><STEP index="0" condition="1:7"/></PART></PATTERN></PATTERNS></Velmorin>' "$steps" > "$work/steps.vlp"
for name in a b c; do
  seed=7; [ "$name" = c ] && seed=8
  "$render" --kit "$work/steps.vlp" --pattern A --seed "$seed" --midi-out "$work/steps_$name.mid" >"$work/steps_$name.txt" 2>&1
done
if grep -q 'pattern A, 3 bars at 120 BPM$' "$work/steps_a.txt" && cmp -s "$work/steps_a.mid" "$work/steps_b.mid" \
   && ! cmp -s "$work/steps_a.mid" "$work/steps_c.mid"; then
  echo "ok: a pattern's cycle as a MIDI file, by seed: $(cat "$work/steps_a.txt")"
else
  echo "FAIL: a pattern's cycle as a MIDI file: $(cat "$work/steps_a.txt" "$work/steps_c.txt")"; failures=$((failures + 1))
fi
if out=$("$render" --kit "$work/steps.vlp" --pattern B --midi-out "$work/long.mid" 2>&1) \
   && grep -q 'pattern B, 16 bars at 120 BPM (cut short: it starts over only after 217 bars)$' <<<"$out"; then
  echo "ok: a long cycle is cut: $out"
else
  echo "FAIL: a long cycle: $out"; failures=$((failures + 1))
fi
if out=$("$render" --kit "$work/steps.vlp" --pattern A --fill --bars 1 --seed 3 --tail 0.2 --output "$work/fill.wav" 2>&1) \
   && grep -q 'peak -' <<<"$out"; then
  echo "ok: --fill render: $out"
else
  echo "FAIL: --fill render: $out"; failures=$((failures + 1))
fi

# Morph: at 0 the kit plays as without the option; with the kit as its own B,
# 100 plays it too; the kit's own B at 100 does not.
for name in plain zero own b; do
  case $name in
    plain) extra=() ;; zero) extra=(--morph 0) ;; own) extra=(--kit-b Technoid_Kit --morph 100) ;; b) extra=(--morph 100) ;;
  esac
  "$render" --kit Technoid_Kit --pattern A --bars 1 --seed 3 --tail 0.3 "${extra[@]}" --output "$work/morph_$name.wav" >/dev/null 2>&1
done
if cmp -s "$work/morph_plain.wav" "$work/morph_zero.wav" && cmp -s "$work/morph_plain.wav" "$work/morph_own.wav" \
   && [ -s "$work/morph_b.wav" ] && ! cmp -s "$work/morph_plain.wav" "$work/morph_b.wav"; then
  echo "ok: --morph and --kit-b"
else
  echo "FAIL: --morph and --kit-b: morph 0, a kit as its own B or its B at 100 renders wrongly"; failures=$((failures + 1))
fi

# A sweep that stays at 100 is the knob held there; one from 0 is neither end.
"$render" --kit Technoid_Kit --pattern A --bars 1 --seed 3 --tail 0.3 --morph 100 --morph-to 100 --output "$work/sweep_held.wav" >/dev/null 2>&1
"$render" --kit Technoid_Kit --pattern A --bars 1 --seed 3 --tail 0.3 --morph-to 100 --output "$work/sweep_up.wav" >/dev/null 2>&1
if cmp -s "$work/morph_b.wav" "$work/sweep_held.wav" && [ -s "$work/sweep_up.wav" ] \
   && ! cmp -s "$work/sweep_up.wav" "$work/morph_plain.wav" && ! cmp -s "$work/sweep_up.wav" "$work/morph_b.wav"; then
  echo "ok: --morph-to"
else
  echo "FAIL: --morph-to: a sweep renders wrongly"; failures=$((failures + 1))
fi

# A kit file as B, resolved as --kit resolves it: as its own B it changes
# nothing; as the default kit's B it changes note 60's sound.
printf '<Velmorin><PARAM id="C_Carrier_Freq" value="900"/><PARAM id="C_Amp_Env_Release" value="40"/></Velmorin>' > "$work/other.vlp"
"$render" "$work/one-note.mid" --kit "$work/other.vlp" --tail 0.3 --output "$work/file_a.wav" >/dev/null 2>&1
"$render" "$work/one-note.mid" --kit "$work/other.vlp" --kit-b "$work/other.vlp" --morph 100 --tail 0.3 --output "$work/file_own.wav" >/dev/null 2>&1
"$render" "$work/one-note.mid" --tail 0.3 --output "$work/file_0.wav" >/dev/null 2>&1
"$render" "$work/one-note.mid" --kit-b "$work/other.vlp" --morph 100 --tail 0.3 --output "$work/file_b.wav" >/dev/null 2>&1
if [ -s "$work/file_a.wav" ] && cmp -s "$work/file_a.wav" "$work/file_own.wav" \
   && [ -s "$work/file_b.wav" ] && ! cmp -s "$work/file_0.wav" "$work/file_b.wav"; then
  echo "ok: a kit file as B"
else
  echo "FAIL: a kit file as B"; failures=$((failures + 1))
fi
expect_failure "malformed kit file as B" --kit-b "$work/broken.vlp"

# A pattern with hits at their own morph: the MIDI file holds the notes, not
# the instrument's morph markers.
if out=$("$render" --kit Technoid_Kit --pattern B --bars 1 --midi-out "$work/morph.mid" 2>&1) \
   && [ -s "$work/morph.mid" ] && ! od -An -v -tx1 "$work/morph.mid" | tr '\n' ' ' | grep -q ' 7d 56 4d '; then
  echo "ok: morph steps leave no markers in a MIDI file: $out"
else
  echo "FAIL: morph steps in a MIDI file: $out"; failures=$((failures + 1))
fi

# Choke groups come with the kit: Technoid's hats (E and F) cut each other, and
# without the kit's two groups they ring over each other; the kick plays the same.
grep -v '_Choke' "$(dirname "$0")/../Resources/FactoryKits/11_Technoid_Kit.vlp" > "$work/unchoked.vlp"
"$render" --kit Technoid_Kit --pattern A --bars 1 --seed 3 --multi --tail 0.2 --output "$work/choked.wav" >/dev/null 2>&1
"$render" --kit "$work/unchoked.vlp" --pattern A --bars 1 --seed 3 --multi --tail 0.2 --output "$work/ringing.wav" >/dev/null 2>&1
if [ -s "$work/choked_06_F.wav" ] && ! cmp -s "$work/choked_06_F.wav" "$work/ringing_06_F.wav" \
   && cmp -s "$work/choked_01_C.wav" "$work/ringing_01_C.wav"; then
  echo "ok: a kit's choke groups play"
else
  echo "FAIL: a kit's choke groups"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
