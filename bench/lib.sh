# Shared by the whole-program benchmarks: a display, a sound server and a session bus of the
# run's own, as a desktop session has them (scripts/servers.sh, the servers the tests run
# under), started here and stopped when the script ends, and readings of a running process.
set -euo pipefail

quick=0
if [ "${1:-}" = "--quick" ]; then quick=1; shift; fi
build=$(realpath "${1:-build}")
for tool in "$build/sequora" "$build/bench/bare_window" "$build/bench/xwatch"; do
  [ -x "$tool" ] || { echo "missing $tool: build first (scripts/build.sh)" >&2; exit 1; }
done
for command in Xvfb openbox wmctrl pulseaudio pactl xdotool dbus-daemon; do
  command -v "$command" >/dev/null || { echo "SKIP: $command is missing (scripts/deps.sh)"; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/servers.sh"
work=$(mktemp -d /tmp/sequora-bench.XXXXXX)
program_pids=()
stop_all() {
  for pid in "${program_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  stop_servers
  rm -rf "$work"
}
trap stop_all EXIT
# Without a session bus, Qt's accessibility bridge tries to start one for the display (a fork
# of the program) and the media controls have nowhere to register; a desktop always has one.
start_servers --bus

# The colours the benchmarks look for: the play list's background, and the entries' text.
list_blue=0a246a
entry_yellow=ffff00
bare_grey=efefef

# Starts a program, waits until its window is on the screen and painted, and prints the
# milliseconds it took and its pid. Arguments: title, x, y, colour, program and arguments.
start_shown() {
  local result
  result=$("$build/bench/xwatch" shown "$@") || { echo "window $1 never showed" >&2; return 1; }
  program_pids+=("${result#* }")
  echo "$result"
}

stop_program() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
}

# Context switches of all the process's threads so far: each is a time it woke up or was
# pre-empted.
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/{n += $2} END{print n}'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
pss_kib() { awk '/^Pss:/{print $2}' "/proc/$1/smaps_rollup"; }

# Wake-ups per second and CPU in percent of a core over a span of seconds.
idle_figures() {
  local pid=$1 span=$2 s0 c0 hz
  hz=$(getconf CLK_TCK)
  s0=$(switches "$pid"); c0=$(cpu_ticks "$pid")
  sleep "$span"
  awk -v s="$(( $(switches "$pid") - s0 ))" -v c="$(( $(cpu_ticks "$pid") - c0 ))" -v span="$span" -v hz="$hz" \
    'BEGIN{printf "%.1f %.2f\n", s / span, c * 100 / hz / span}'
}

median() { sort -g | awk '{v[NR] = $1} END{if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Our figure against the reference's: "ours, reference, ratio". A reference of 0 with a figure
# of 0 is a ratio of 1.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{if (b == 0) print (a == 0 ? "1.00" : "inf"); else printf "%.2f\n", a / b}'; }
