#!/usr/bin/env bash
# From a list move to the next clip's first painted frame, side by side with mpv in the same
# run: "successivo" and "precedente" (the media controls' Next and Previous, as the keyboard's
# media keys send them) against mpv's `playlist-next` and `playlist-prev` over its IPC socket,
# for mpv with its default outputs and with `--vo=x11`. Each player plays the same list of two
# flat-coloured clips in turn, so any pixel of the picture tells that the next clip is painted
# (the X server's own drawing reports, read by build/bench/xwatch). The clients are sent from
# processes that start in a few milliseconds (dbus-send, build/bench/ipc_line), counted in for
# every player alike. Prints the medians in milliseconds and the program's ratios to mpv.
# Usage: bench/listmoves.sh [--quick] [build dir] [moves]
source "$(dirname "$0")/lib.sh"
moves=${2:-8}
[ "$quick" -eq 0 ] || moves=2
[ -x "$build/bench/ipc_line" ] || { echo "missing $build/bench/ipc_line: build first" >&2; exit 1; }
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

blue=2080e0 orange=e08020
for clip in Blu:$blue Arancio:$orange; do
  ffmpeg -v error -y -f lavfi -i "color=c=0x${clip#*:}:size=320x240:rate=25:duration=120" \
    -c:v mpeg4 -q:v 2 "$work/${clip%:*}.avi"
done
list=()
for _ in $(seq $((moves + 1))); do list+=("$work/Blu.avi" "$work/Arancio.avi"); done

# The command that moves a player: "program" or "mpv", "next" or "prev".
move_command() {
  if [ "$1" = program ]; then
    local method=Next
    [ "$2" = prev ] && method=Previous
    echo dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.sequora \
      /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$method"
  else
    echo "$build/bench/ipc_line" "$work/mpv.sock" "{\"command\":[\"playlist-$2\"]}"
  fi
}

# The video window titled after the first clip, once it shows.
video_window() {
  local id
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree | { grep -F '"Blu.avi":' || true; } | awk '{print $1}' | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "the video window never showed" >&2
  return 1
}

# Times each move of one player ("program" or "mpv") into the files name.next and name.prev:
# forward through the list, then back.
time_moves() {
  local player=$1 name=$2 window colour i command
  window=$(video_window)
  sleep 1.5   # the first clip is under way and the engine is idle again
  for move in next prev; do
    read -r -a command < <(move_command "$player" "$move")
    for i in $(seq "$moves"); do
      # Forward from Blu the clips read orange, blue, ...; back from where that ended, the
      # colour before.
      if [ "$move" = next ]; then ((i % 2)) && colour=$orange || colour=$blue
      else (((moves - i) % 2)) && colour=$orange || colour=$blue; fi
      "$build/bench/xwatch" painted "$window" 0 0 320 240 "$colour" -- "${command[@]}" >>"$work/$name.$move"
      # A pause of a whole number of frames would send every move at the same moment of the
      # clip's frame, where a player may be waiting for the next frame's time or not, and so
      # give one player its best case and another its worst; a person's key comes at any moment
      # of the frame, as these do (0.600-0.639 s, a frame of these 25 fps clips being 40 ms).
      sleep "0.6$(printf '%02d' $((RANDOM % 40)))"
    done
  done
}

run_program() {
  "$build/sequora" "${list[@]}" </dev/null >"$work/program.log" 2>&1 &
  local pid=$!
  for _ in $(seq 50); do dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.mpris.MediaPlayer2.sequora 2>/dev/null |
    grep -q true && break; sleep 0.1; done
  time_moves program program
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

run_mpv() {
  local name=$1 pid
  shift
  rm -f "$work/mpv.sock"
  mpv --no-config "$@" --keep-open=yes --title='${filename}' --input-ipc-server="$work/mpv.sock" \
    "${list[@]}" </dev/null >"$work/mpv.log" 2>&1 &
  pid=$!
  time_moves mpv "$name"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

for name in program mpv mpv-x11; do : >"$work/$name.next"; : >"$work/$name.prev"; done
# Interleaved, so that a busy moment of the machine falls on every player alike.
for _ in 1 2; do
  run_program
  run_mpv mpv
  run_mpv mpv-x11 --vo=x11
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "list move to the next clip's first painted frame, median ms ($(uptime | sed 's/.*load/load/')):"
for move in next prev; do
  p=$(median "$work/program.$move") m=$(median "$work/mpv.$move") x=$(median "$work/mpv-x11.$move")
  printf '  %-4s program %6s   mpv %6s (%.2fx)   mpv --vo=x11 %6s (%.2fx)\n' "$move" "$p" "$m" \
    "$(echo "$p / $m" | bc -l)" "$x" "$(echo "$p / $x" | bc -l)"
  echo "        all: program $(tr '\n' ' ' <"$work/program.$move")| mpv $(tr '\n' ' ' <"$work/mpv.$move")| x11 $(tr '\n' ' ' <"$work/mpv-x11.$move")"
done
