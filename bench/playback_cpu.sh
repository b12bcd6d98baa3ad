#!/usr/bin/env bash
# Whole-process figures under Xvfb (no GPU: the software path), side by side in one run:
#   - from the file's choice to the video window on screen, against mpv;
#   - CPU while a clip plays, and the frames it dropped, for MPEG-4 and H.264 at 640x480 and at
#     1920x1080, for the program with its own outputs, the program held to the engine's GPU
#     output (what it drew with before it chose for itself), `mpv --vo=x11`, mpv with its own
#     default outputs and Celluloid (mpv's GTK front end); the players take turns, round after
#     round, and each figure is the median of its rounds, so that a machine busy with other work
#     weighs on every player alike;
#   - idle CPU and wake-ups per second with an empty list and with a paused clip.
# Frames are counted on the X server (drawing reported by the Damage extension), the same way
# for every player; dropped = the clip's 25 fps times the span, less the frames drawn.
# With a second build named, its program plays in the same run too (an earlier build, say).
# Usage: bench/playback_cpu.sh [build dir] [other build dir]   (run scripts/build.sh first)
#   BENCH_ROUNDS   rounds of turns (3)
#   BENCH_PLAYERS  the players that take turns (program program-gpu mpv-x11 mpv-default celluloid)
#   BENCH_CLIPS    the clips, as CODEC:WIDTHxHEIGHT (mpeg4:640x480 h264:640x480 mpeg4:1920x1080
#                  h264:1920x1080)
#   BENCH_START    0 leaves out the first frame and the idle figures (1)
set -euo pipefail
build=$(realpath "${1:-build}")
other=${2:+$(realpath "$2")}
work=$(mktemp -d /tmp/sequora-bench.XXXXXX)
pids=()
source "$(dirname "$0")/../scripts/servers.sh"
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; stop_servers; rm -rf "$work"; }
trap cleanup EXIT

# The run's own servers, with a screen that holds a 1920x1080 clip at its size.
start_servers --bus --screen 2560x1600
# No sound anywhere: the figures are the video's. The program picks its video output itself,
# as on a user's machine.
export PULSE_SERVER=unix:/nonexistent SEQUORA_MPV_AO=null
unset SEQUORA_MPV_VO
seconds=5
fps=25

rounds=${BENCH_ROUNDS:-3}
players=${BENCH_PLAYERS:-program program-gpu mpv-x11 mpv-default celluloid}
clips=${BENCH_CLIPS:-mpeg4:640x480 h264:640x480 mpeg4:1920x1080 h264:1920x1080}
# Celluloid keeps its settings in memory and its files in the run's folder.
export GSETTINGS_BACKEND=memory

clip_of() {   # [CODEC:]WIDTHxHEIGHT: a clip long enough to outlast a measurement
  local codec=mpeg4 size=$1 clip
  [[ $1 == *:* ]] && { codec=${1%%:*}; size=${1#*:}; }
  case $codec in
    mpeg4) clip=$work/bench-$size.avi; set -- -c:v mpeg4 -q:v 5 ;;
    h264) clip=$work/bench-$size-h264.mp4; set -- -c:v libx264 -preset veryfast -pix_fmt yuv420p ;;
    *) echo "unknown codec $codec" >&2; exit 2 ;;
  esac
  [ -f "$clip" ] || ffmpeg -v error -y -f lavfi -i "testsrc=duration=$((seconds + 6)):size=$size:rate=$fps" \
    "$@" "$clip"
  echo "$clip"
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END{print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
lower() { awk -v a="$1" -v b="$2" 'BEGIN{print a < b ? a : b}'; }

ticks() { awk '{print $14 + $15 + $16 + $17}' "/proc/$1/stat"; }   # own and reaped children's CPU
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/{n += $2} END{print n}'; }
hz=$(getconf CLK_TCK)
now() { date +%s.%N; }
# The shown window with this name (a player may name a window before it shows it).
window_named() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | grep -v ' 1x1+' | awk '{print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' && { echo "$id"; return; }
  done
}
wait_named() { for _ in $(seq 1000); do [ -n "$(window_named "$1")" ] && return; sleep 0.005; done; echo "no window $1" >&2; exit 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{if (b == 0) print "inf"; else printf "%.2f", a / b}'; }

# CPU over a span, in percent of one core, and wake-ups (context switches) per second.
measure() {
  local pid=$1 span=$2 t0 s0
  t0=$(ticks "$pid"); s0=$(switches "$pid"); sleep "$span"
  awk -v c="$(( $(ticks "$pid") - t0 ))" -v s="$(( $(switches "$pid") - s0 ))" -v hz="$hz" -v span="$span" \
    'BEGIN{printf "%.1f %.0f\n", c * 100 / hz / span, s / span}'
}

# CPU and dropped frames of a playing player over the span: "cpu dropped".
playing_figures() {
  local pid=$1 title=$2 cpu frames
  "$build/bench/xwatch" frames "$(window_named "$title")" "$seconds" >"$work/frames" &
  local watcher=$!
  read -r cpu _ < <(measure "$pid" "$seconds")
  wait "$watcher"
  frames=$(cat "$work/frames")
  echo "$cpu $(( fps * seconds > frames ? fps * seconds - frames : 0 ))"
}

# The program's "Error" box at start (no mixer) is answered; prints the main window's id.
answer_start() {
  local app=$1 w
  for _ in $(seq 100); do w=$(xdotool search --all --onlyvisible --pid "$app" --name '^Error$' 2>/dev/null | head -1) && [ -n "$w" ] && break; sleep 0.1; done
  xdotool windowactivate --sync "$w" key Return
  for _ in $(seq 100); do w=$(xdotool search --all --onlyvisible --pid "$app" --name '^Sequora$' 2>/dev/null | head -1) && [ -n "$w" ] && break; sleep 0.1; done
  echo "$w"
}

# One player on one clip: "cpu dropped". Arguments: who, clip.
play_one() {
  local who=$1 clip=$2 pid
  case $who in
    mpv-x11) mpv --no-config --vo=x11 --ao=null --keep-open=yes --title='${filename}' "$clip" >/dev/null 2>&1 & pid=$! ;;
    mpv-default) mpv --no-config --ao=null --keep-open=yes --title='${filename}' "$clip" >/dev/null 2>&1 & pid=$! ;;
    program) "$build/sequora" "$clip" >/dev/null 2>&1 & pid=$! ;;
    program-gpu) SEQUORA_MPV_VO=gpu "$build/sequora" "$clip" >/dev/null 2>&1 & pid=$! ;;
    program-other) "$other/sequora" "$clip" >/dev/null 2>&1 & pid=$! ;;
    celluloid) HOME=$work/celluloid XDG_CONFIG_HOME=$work/celluloid/config \
      celluloid --new-window --mpv-options="--ao=null --keep-open=yes" "$clip" >/dev/null 2>&1 & pid=$! ;;
  esac
  pids+=($pid)
  case $who in program*) answer_start "$pid" >/dev/null ;; esac
  wait_named "$(basename "$clip")"
  sleep 1
  playing_figures "$pid" "$(basename "$clip")"
  kill "$pid"; wait "$pid" 2>/dev/null || true; sleep 0.5
}

# Playing: every player on every clip, in turns, round after round.
declare -A cpu=() dropped=()
for round in $(seq "$rounds"); do
  for spec in $clips; do
    clip=$(clip_of "$spec")
    for who in $players ${other:+program-other}; do
      read -r c d < <(play_one "$who" "$clip")
      cpu[$spec $who]+="$c "; dropped[$spec $who]+="$d "
    done
  done
done
declare -A label=([program]="program (its own outputs)" [program-gpu]="program, GPU output (as before)"
  [mpv-x11]="mpv --vo=x11" [mpv-default]="mpv, its default outputs" [celluloid]="Celluloid"
  [program-other]="other build (its own outputs)")
for spec in $clips; do
  echo "playing $spec (CPU % of a core, median of $rounds; frames dropped of $((fps * seconds))):"
  declare -A med=()
  for who in $players ${other:+program-other}; do
    med[$who]=$(echo "${cpu[$spec $who]}" | median)
    printf '  %-34s %6s%%  %4s dropped   (rounds: %s)\n' "${label[$who]}" "${med[$who]}" \
      "$(echo "${dropped[$spec $who]}" | median)" "${cpu[$spec $who]% }"
  done
  line="  ratios:"
  if [ -n "${med[program]:-}" ]; then
    [ -z "${med[mpv-x11]:-}" ] || line+=" program / mpv --vo=x11 $(ratio "${med[program]}" "${med[mpv-x11]}"),"
    [ -z "${med[celluloid]:-}" ] || line+=" program / Celluloid $(ratio "${med[program]}" "${med[celluloid]}"),"
    [ -z "${med[mpv-x11]:-}" ] || [ -z "${med[celluloid]:-}" ] ||
      line+=" program / the cheaper of both $(ratio "${med[program]}" "$(lower "${med[mpv-x11]}" "${med[celluloid]}")"),"
    [ -z "${med[mpv-default]:-}" ] || line+=" program / mpv default $(ratio "${med[program]}" "${med[mpv-default]}"),"
  fi
  [ -z "${med[program-gpu]:-}" ] || [ -z "${med[mpv-x11]:-}" ] ||
    line+=" GPU output / mpv --vo=x11 $(ratio "${med[program-gpu]}" "${med[mpv-x11]}")"
  echo "${line%,}"
  unset med
done
[ "${BENCH_START:-1}" = 1 ] || exit 0

# First frame and rest, at 640x480: mpv on its own, then the program through "Apri File Video".
clip=$(clip_of 640x480)
start=$(now)
mpv --no-config --vo=x11 --ao=null --keep-open=yes --title='${filename}' "$clip" >/dev/null 2>&1 & mpv_pid=$!; pids+=($mpv_pid)
wait_named "$(basename "$clip")"
mpv_first=$(echo "$(now) - $start" | bc)
kill "$mpv_pid"; sleep 0.5

"$build/sequora" >/dev/null 2>&1 & app=$!; pids+=($app)
w=$(answer_start "$app")
sleep 1
read -r idle_cpu idle_wakeups < <(measure "$app" 5)
xdotool mousemove --window "$w" 27 38 click 1
for _ in $(seq 100); do d=$(xdotool search --all --onlyvisible --pid "$app" --name '^Apri Video$' 2>/dev/null | head -1) && [ -n "$d" ] && break; sleep 0.1; done
sleep 0.3
xdotool type --delay 2 "$clip"
start=$(now)
xdotool key Return
wait_named "$(basename "$clip")"
app_first=$(echo "$(now) - $start" | bc)
sleep 0.5
# "Pausa" on the paused clip's window.
read -r _ _ width height < <(xwininfo -id "$w" | awk '/^  Width/{w=$NF} /^  Height/{h=$NF} END{print 0, 0, w, h}')
xdotool mousemove --window "$w" 75 $((height - 55 + 1 + 2 + 10)) click 1
sleep 1
read -r paused_cpu paused_wakeups < <(measure "$app" 5)

echo "first frame: program ${app_first}s, mpv --vo=x11 ${mpv_first}s, ratio $(echo "scale=2; $app_first / $mpv_first" | bc)"
echo "idle, empty list: ${idle_cpu}% CPU, ${idle_wakeups} wake-ups/s"
echo "idle, paused clip: ${paused_cpu}% CPU, ${paused_wakeups} wake-ups/s"
