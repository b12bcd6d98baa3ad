#!/usr/bin/env bash
# The first video frame of a clip handed over at start: from the program's start to its video
# window on the screen with the clip's picture painted in it (the X server's own pixels, read
# by build/bench/xwatch), against `mpv --vo=x11` started the same way, and against the program of
# another build when one is named (an earlier one, say). Runs each several times, interleaved,
# and prints the medians in milliseconds.
# Usage: scripts/with-servers.sh bench/firstframe.sh [build dir] [runs] [other build dir]
# (the test servers: an X server with a window manager and a sound server, so that no warning
# box holds up the clip)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-7}
other=${3:+$(realpath "$3")}
[ -n "${DISPLAY:-}" ] || { echo "run it through scripts/with-servers.sh" >&2; exit 2; }
work=$(mktemp -d /tmp/sequora-firstframe.XXXXXX)
trap 'rm -rf "$work"' EXIT
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

# One flat colour, so that any pixel of the picture tells that it is painted.
colour=2080e0
clip=$work/Primo.avi
ffmpeg -v error -y -f lavfi -i "color=c=0x$colour:size=640x480:rate=25:duration=30" -c:v mpeg4 -q:v 2 "$clip"

# Milliseconds to the painted picture; the player is ended after.
first_frame() {
  local ms pid
  read -r ms pid < <("$build/bench/xwatch" shown Primo.avi 320 240 "$colour" -- "$@" "$clip")
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  sleep 0.3
  echo "$ms"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: >"$work/program"; : >"$work/mpv"; : >"$work/other"
for _ in $(seq "$runs"); do
  first_frame "$build/sequora" >>"$work/program"
  [ -z "$other" ] || first_frame "$other/sequora" >>"$work/other"
  first_frame mpv --no-config --vo=x11 --ao=null --keep-open=yes --title='${filename}' >>"$work/mpv"
done
report() { printf '  %-14s %8s ms   (all: %s)\n' "$1" "$(median <"$2")" "$(tr '\n' ' ' <"$2")"; }
echo "first painted frame, median of $runs ($(uptime | sed 's/.*load/load/')):"
report program "$work/program"
[ -z "$other" ] || report "other build" "$work/other"
report "mpv --vo=x11" "$work/mpv"
