#!/usr/bin/env bash
# Command-line behaviour of velmorin-render: clear one-line errors with a
# non-zero exit for bad input, and working renders of a MIDI file and the demo.
set -uo pipefail

render=${1:?usage: render_tool_test.sh PATH_TO_VELMORIN_RENDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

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

# One file per part and variation, each shorter than the longest possible hit
# and not ending in more than a block of silence.
if out=$("$render" --oneshots "$work/shots" --variations 2 2>&1) \
   && [ "$(ls "$work"/shots/*.wav | wc -l)" -eq 24 ] \
   && [ -s "$(ls "$work"/shots/01_C_*_2.wav)" ] && [ -s "$(ls "$work"/shots/12_B_*_1.wav)" ] \
   && ! grep -qv ': [0-2]\.[0-9][0-9] s$' <<<"$out"; then
  echo "ok: one-shot export wrote 24 trimmed files"
else
  echo "FAIL: one-shot export: $out"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
