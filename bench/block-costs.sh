#!/usr/bin/env bash
# Splits the cost of a block (BM_ProcessorBlock: 16 busy voices, every part on
# every step, sounds B and morph steps in use) into its parts, at every block
# size the benchmark runs, from a perf profile of each: the share of samples
# in the functions of each part, times the block's measured time.
#   bench/block-costs.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench=$build/bench/velmorin_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

part_of() {
  case $1 in
    *StepSequencer*|*MidiBuffer*|*handleMidiEvent*|*noteOn*|*noteOff*|*startNote*|*findVoiceToSteal*|*TriggerVariation*|*CCMapper*|*handleProgramChange*|*MidiMessage*|*PadHitQueue*|*readTransport*|*getPosition*|*sequencerSettings*)
      echo "MIDI and sequencer" ;;
    *readPartSettings*|*MorphedPart*|*SoundsB*|*makePartEngineSettings*|*PartValuePointers*|*updateVoiceCount*)
      echo "settings to the voices" ;;
    *VoiceLanes*|*prepareRun*|*finishRun*|*startBlock*|*renderVoices*|*renderAlone*|*updateOwnSettings*|*Envelope*|*DrumFilter*|*Synthesiser::renderNextBlock*|*processNextBlock*)
      echo "voices" ;;
    *rootMeanSquare*)
      echo "meters" ;;
    *renderPart*|*isSilent*|*findMinAndMax*|*SmoothedValue*)
      echo "smoothers, pan and routing" ;;
    *IIR*|*OutputHighPass*|*tanh*|*VelmorinAudioProcessor::processBlock*)
      echo "soft clip, high-pass, output gain" ;;
    *)
      echo "other (clearing, framework)" ;;
  esac
}

printf "%-6s %9s" block "ns/block"
parts=("MIDI and sequencer" "settings to the voices" "voices" "meters" "smoothers, pan and routing" "soft clip, high-pass, output gain" "other (clearing, framework)")
for p in "${parts[@]}"; do printf " | %s" "$p"; done
echo

for size in 16 32 64 128 512; do
  filter="BM_ProcessorBlock/block:$size\$"
  ns=$("$bench" --benchmark_filter="$filter" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null \
       | awk '/_median/ {print $4}')
  perf record -q -o "$work/perf.data" "$bench" --benchmark_filter="$filter" --benchmark_min_time=2 >/dev/null 2>&1
  perf report -q -i "$work/perf.data" --no-children --sort symbol --stdio 2>/dev/null \
    | awk '$1 ~ /%$/ { share = $1; sub (/%/, "", share); $1 = ""; $2 = ""; print share "\t" $0 }' > "$work/symbols"
  declare -A total=()
  while IFS=$'\t' read -r share symbol; do
    p=$(part_of "$symbol")
    total[$p]=$(echo "${total[$p]:-0} + $share" | bc -l)
  done < "$work/symbols"
  printf "%-6s %9s" "$size" "$ns"
  for p in "${parts[@]}"; do printf " | %6.0f ns %4.1f %%" "$(echo "${total[$p]:-0} * $ns / 100" | bc -l)" "${total[$p]:-0}"; done
  echo
  unset total
done
