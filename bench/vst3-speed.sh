#!/usr/bin/env bash
# The built VST3 as a DAW hosts it, with the busiest state of BM_ProcessorBlock
# (16 busy voices, every part on every 1/16 step, sounds B and morph steps):
# the median CPU time of a block and the real-time factor at each block size,
# from five repetitions. With another VST3 instrument, both are timed in one
# run, their repetitions interleaved, and how many times as fast Velmorin is.
#   [VST3_HOST=juce|sdk] bench/vst3-speed.sh [BUILD_DIR] [OTHER_BUNDLE]
# VST3_HOST=juce (the default) hosts through the framework's VST3 host class,
# which also spends a few microseconds a block of its own walking the changed-
# flags of every parameter (most of them the wrapper's hidden MIDI-CC ones).
# VST3_HOST=sdk hosts through the SDK's interfaces directly, as a lean DAW
# does: what is left is the plug-in and its VST3 wrapper.
set -euo pipefail
build=${1:-build}
other=${2:-}
host=${VST3_HOST:-juce}
case $host in
  juce) prefix=Vst3 ;;
  sdk) prefix=Vst3Sdk ;;
  *) echo "VST3_HOST is juce or sdk, not $host" >&2; exit 1 ;;
esac
for binary in velmorin_bench velmorin_vst3_bench; do
  if [ ! -x "$build/bench/$binary" ]; then
    echo "no $build/bench/$binary: cmake --build $build --target velmorin_bench velmorin_vst3_bench" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/velmorin_bench" --busy-state="$work/busy-state.xml"
"$build/bench/velmorin_vst3_bench" --velmorin-state="$work/busy-state.xml" --host="$host" ${other:+--other="$other"} \
  --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/results.csv" --benchmark_out_format=csv

# CSV columns: name, iterations, real_time, cpu_time, time_unit, ..., rtf (last).
echo
awk -F, -v other="$other" -v own="BM_${prefix}Block" -v theirs="BM_${prefix}OtherBlock" '
  $1 ~ /_median"$/ {
    name = $1; gsub (/"/, "", name); sub (/_median$/, "", name)
    split (name, p, "/block:"); time[p[1], p[2]] = $4; rtf[p[1], p[2]] = $NF
  }
  END {
    printf "%-6s %18s %8s", "block", "Velmorin ns/block", "rtf"
    if (other != "") printf " %18s %8s %16s", "other ns/block", "rtf", "times as fast"
    printf "\n"
    n = split ("16 32 64 128 512", sizes, " ")
    for (i = 1; i <= n; ++i) {
      b = sizes[i]
      printf "%-6s %18.0f %8.1f", b, time[own, b], rtf[own, b]
      if (other != "")
        printf " %18.0f %8.1f %16.2f", time[theirs, b], rtf[theirs, b],
               time[theirs, b] / time[own, b]
      printf "\n"
    }
  }' "$work/results.csv"
