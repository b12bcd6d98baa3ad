#!/usr/bin/env bash
# The program at rest against a bare Qt window of the same size, in one run under Xvfb with a
# PulseAudio null sink: wake-ups per second (context switches of all threads), CPU, and memory
# (proportional set size) with an empty list, then with a clip paused and stopped: at once, while
# the sound server still keeps the paused clip's stream in time, and once it has suspended the
# idle sink as desktop sound servers do after 5 s (PulseAudio's module-suspend-on-idle, loaded
# here as Debian's default configuration loads it; PipeWire's session manager does the same).
# Usage: bench/idle_wakeups.sh [--quick] [build dir]   (--quick: a short smoke run)
source "$(dirname "$0")/lib.sh"
span=5; [ "$quick" = 1 ] && span=1
pactl load-module module-suspend-on-idle >/dev/null
suspend_wait=6; [ "$quick" = 1 ] && suspend_wait=1

clip=$work/clip.avi
ffmpeg -v error -y -f lavfi -i testsrc=duration=4:size=320x240:rate=25 -f lavfi -i sine=duration=4 \
  -c:v mpeg4 -c:a pcm_s16le "$clip"

read -r _ bare < <(start_shown "Bare Qt window" 200 100 "$bare_grey" -- "$build/bench/bare_window")
sleep 1
read -r bare_wakeups bare_cpu < <(idle_figures "$bare" "$span")
bare_pss=$(pss_kib "$bare")
stop_program "$bare"
if [ -x "$build/bench/bare_window_engine" ]; then
  read -r _ engine < <(start_shown "Bare Qt window" 200 100 "$bare_grey" -- "$build/bench/bare_window_engine")
  sleep 1
  engine_pss=$(pss_kib "$engine")
  stop_program "$engine"
fi

read -r _ app < <(start_shown "Sequora" 100 60 "$list_blue" -- "$build/sequora")
sleep 1
read -r empty_wakeups empty_cpu < <(idle_figures "$app" "$span")
empty_pss=$(pss_kib "$app")
stop_program "$app"

# A clip handed over at start plays; "Pausa", then "Stop", on the main window.
read -r _ app < <(start_shown "Sequora" 100 60 "$list_blue" -- "$build/sequora" "$clip")
window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Sequora$' | head -n 1)
height=$(xwininfo -id "$window" | awk '/^  Height/{print $NF}')
picture_y=$((height - 55 + 13))
for _ in $(seq 100); do xwininfo -root -tree | grep -qF '"clip.avi":' && break; sleep 0.1; done
sleep 0.5
xdotool mousemove --window "$window" 75 "$picture_y" click 1
sleep 1
read -r paused_wakeups paused_cpu < <(idle_figures "$app" "$span")
sleep "$suspend_wait"
read -r paused_idle_wakeups _ < <(idle_figures "$app" "$span")
xdotool mousemove --window "$window" 101 "$picture_y" click 1
sleep 1
read -r stopped_wakeups stopped_cpu < <(idle_figures "$app" "$span")
sleep "$suspend_wait"
read -r stopped_idle_wakeups _ < <(idle_figures "$app" "$span")
stop_program "$app"

row() { echo "$1: sequora $2, bare Qt window $3, ratio $(ratio "$2" "$3")"; }
row "wake-ups/s at rest, empty list" "$empty_wakeups" "$bare_wakeups"
row "wake-ups/s at rest, clip paused, first seconds" "$paused_wakeups" "$bare_wakeups"
row "wake-ups/s at rest, clip paused, sink suspended" "$paused_idle_wakeups" "$bare_wakeups"
row "wake-ups/s at rest, clip stopped, first seconds" "$stopped_wakeups" "$bare_wakeups"
row "wake-ups/s at rest, clip stopped, sink suspended" "$stopped_idle_wakeups" "$bare_wakeups"
row "CPU % of a core at rest, empty list" "$empty_cpu" "$bare_cpu"
row "CPU % of a core at rest, clip paused" "$paused_cpu" "$bare_cpu"
row "PSS KiB at rest, empty list" "$empty_pss" "$bare_pss"
if [ -n "${engine_pss:-}" ]; then
  echo "PSS KiB at rest of the bare window with the engine's libraries linked: $engine_pss, ratio to the bare window $(ratio "$engine_pss" "$bare_pss")"
fi
