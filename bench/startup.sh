#!/usr/bin/env bash
# Start-up: from exec to the main window on the screen and painted, against a bare Qt window of
# the same size, interleaved runs in one session under Xvfb with a PulseAudio null sink, medians.
# A third row, the bare window with the engine's libraries linked in, shows what loading them
# costs.
# Usage: bench/startup.sh [--quick] [build dir]   (--quick: two runs of each)
source "$(dirname "$0")/lib.sh"
runs=10; [ "$quick" = 1 ] && runs=2

ours=() bare=() engine=()
shown_ms() {
  local result
  result=$(start_shown "$@") || exit 1
  stop_program "${result#* }"
  echo "${result% *}"
}
for _ in $(seq "$runs"); do
  ours+=("$(shown_ms "Sequora" 100 60 "$list_blue" -- "$build/sequora")")
  bare+=("$(shown_ms "Bare Qt window" 200 100 "$bare_grey" -- "$build/bench/bare_window")")
  if [ -x "$build/bench/bare_window_engine" ]; then
    engine+=("$(shown_ms "Bare Qt window" 200 100 "$bare_grey" -- "$build/bench/bare_window_engine")")
  fi
done

ours_median=$(printf '%s\n' "${ours[@]}" | median)
bare_median=$(printf '%s\n' "${bare[@]}" | median)
echo "start to window shown, ms (median of $runs): sequora $ours_median, bare Qt window $bare_median, ratio $(ratio "$ours_median" "$bare_median")"
if [ ${#engine[@]} -gt 0 ]; then
  engine_median=$(printf '%s\n' "${engine[@]}" | median)
  echo "bare Qt window with the engine's libraries linked: $engine_median ms, ratio to the bare window $(ratio "$engine_median" "$bare_median")"
fi
