#!/usr/bin/env bash
# Whole-process figures under Xvfb, side by side with the mpv command line on the same clip and
# settings (video to X11, no sound output):
#   - from the file's choice to the video window on screen;
#   - CPU while a clip plays (the program's total, and beyond what mpv alone uses);
#   - idle CPU and wake-ups per second with an empty list and with a paused clip.
# Usage: bench/playback_cpu.sh [build dir]   (run scripts/build.sh first)
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d /tmp/sequora-bench.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

export DISPLAY=:$((200 + RANDOM % 50))
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & pids+=($!)
export PULSE_SERVER=unix:/nonexistent SEQUORA_MPV_VO=x11 SEQUORA_MPV_AO=null
seconds=8
clip=$work/bench.avi
ffmpeg -v error -y -f lavfi -i testsrc=duration=$((seconds + 4)):size=640x480:rate=25 -c:v mpeg4 "$clip"

ticks() { awk '{print $14 + $15 + $16 + $17}' "/proc/$1/stat"; }   # own and reaped children's CPU
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/{n += $2} END{print n}'; }
hz=$(getconf CLK_TCK)
now() { date +%s.%N; }
window_named() { xwininfo -root -tree | grep -F "\"$1\":" | grep -v ' 1x1+' | awk '{print $1}' | head -n 1; }
wait_named() { for _ in $(seq 1000); do [ -n "$(window_named "$1")" ] && return; sleep 0.005; done; echo "no window $1" >&2; exit 1; }

# CPU over a span, in percent of one core, and wake-ups (context switches) per second.
measure() {
  local pid=$1 span=$2 t0 c0 s0
  t0=$(ticks "$pid"); s0=$(switches "$pid"); sleep "$span"
  awk -v c="$(( $(ticks "$pid") - t0 ))" -v s="$(( $(switches "$pid") - s0 ))" -v hz="$hz" -v span="$span" \
    'BEGIN{printf "%.1f %.0f\n", c * 100 / hz / span, s / span}'
}

# mpv on its own.
start=$(now)
mpv --no-config --vo=x11 --ao=null --keep-open=yes --title='${filename}' "$clip" >/dev/null 2>&1 & mpv_pid=$!; pids+=($mpv_pid)
wait_named bench.avi
mpv_first=$(echo "$(now) - $start" | bc)
sleep 0.5
read -r mpv_cpu _ < <(measure "$mpv_pid" 5)
kill "$mpv_pid"; sleep 0.5

# The program: idle with an empty list, then the clip through "Apri File Video".
"$build/sequora" >/dev/null 2>&1 & app=$!; pids+=($app)
for _ in $(seq 100); do w=$(xdotool search --all --onlyvisible --pid "$app" --name '^Error$' 2>/dev/null | head -1) && [ -n "$w" ] && break; sleep 0.1; done
xdotool windowactivate --sync "$w" key Return
for _ in $(seq 100); do w=$(xdotool search --all --onlyvisible --pid "$app" --name '^Sequora$' 2>/dev/null | head -1) && [ -n "$w" ] && break; sleep 0.1; done
sleep 1
read -r idle_cpu idle_wakeups < <(measure "$app" 5)
xdotool mousemove --window "$w" 27 38 click 1
for _ in $(seq 100); do d=$(xdotool search --all --onlyvisible --pid "$app" --name '^Apri Video$' 2>/dev/null | head -1) && [ -n "$d" ] && break; sleep 0.1; done
sleep 0.3
xdotool type --delay 2 "$clip"
start=$(now)
xdotool key Return
wait_named bench.avi
app_first=$(echo "$(now) - $start" | bc)
sleep 0.5
read -r app_cpu _ < <(measure "$app" 5)
# "Pausa" on the paused clip's window.
read -r _ _ width height < <(xwininfo -id "$w" | awk '/^  Width/{w=$NF} /^  Height/{h=$NF} END{print 0, 0, w, h}')
xdotool mousemove --window "$w" 75 $((height - 55 + 1 + 2 + 10)) click 1
sleep 1
read -r paused_cpu paused_wakeups < <(measure "$app" 5)

echo "first frame: program ${app_first}s, mpv ${mpv_first}s, ratio $(echo "scale=2; $app_first / $mpv_first" | bc)"
echo "CPU while playing: program ${app_cpu}%, mpv ${mpv_cpu}%, ratio $(echo "scale=2; $app_cpu / ($mpv_cpu + 0.0001)" | bc), beyond mpv $(echo "$app_cpu - $mpv_cpu" | bc)%"
echo "idle, empty list: ${idle_cpu}% CPU, ${idle_wakeups} wake-ups/s"
echo "idle, paused clip: ${paused_cpu}% CPU, ${paused_wakeups} wake-ups/s"
