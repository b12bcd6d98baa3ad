#!/usr/bin/env bash
# From a list move to the next clip's first painted frame, side by side with mpv in the same
# run, for the four ways a list moves:
#   - "successivo" and "precedente" (the media controls' Next and Previous, as the keyboard's
#     media keys send them) against mpv's `playlist-next` and `playlist-prev` over its IPC socket;
#   - a double click on an entry (from its second press, through the display's test extension)
#     against mpv's `playlist-play-index`;
#   - a file opened from outside (the media controls' OpenUri) against mpv's `loadfile`;
#   - the move by itself at a clip's end: over a list of 1 s clips, from a clip's first painted
#     frame to the next one's, less the clip's second (what is left is the change's own delay);
# for mpv with its default outputs and with `--vo=x11`. Each player plays the same list of two
# flat-coloured clips in turn, so any pixel of the picture tells that the next clip is painted
# (the X server's own drawing reports, read by build/bench/xwatch). The clients are sent from
# processes that start in a few milliseconds (dbus-send, build/bench/ipc_line), counted in
# for every player alike. Over the first four kinds of move, the sound server's output is
# recorded too, for the silence each move makes between one clip's tone and the next one's.
# Prints the medians in milliseconds and the program's ratios to mpv.
# Usage: bench/listmoves.sh [--quick] [build dir] [moves]
source "$(dirname "$0")/lib.sh"
moves=${2:-8}
[ "$quick" -eq 0 ] || moves=2
[ -x "$build/bench/ipc_line" ] || { echo "missing $build/bench/ipc_line: build first" >&2; exit 1; }
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

# The clips moved through carry a tone each, without a break, so that any silence heard is a
# move's. The 1 s clips are silent: with sound, a clip's first frame waits for its sound to
# start, and the time from one clip's first frame to the next one's no longer tells the change
# (the silence at a clip's end is bench/soak.sh's).
blue=2080e0 orange=e08020
mkdir "$work/short"
for clip in Blu:$blue:440 Arancio:$orange:660; do
  IFS=: read -r name colour pitch <<<"$clip"
  ffmpeg -v error -y -f lavfi -i "color=c=0x$colour:size=320x240:rate=25:duration=120" \
    -f lavfi -i "sine=frequency=$pitch:sample_rate=48000:duration=120" \
    -c:v mpeg4 -q:v 2 -c:a pcm_s16le -ac 2 "$work/$name.avi"
  ffmpeg -v error -y -f lavfi -i "color=c=0x$colour:size=320x240:rate=25:duration=1" \
    -c:v mpeg4 -q:v 2 "$work/short/$name.avi"
done
list=() shorts=()
for _ in $(seq $((moves + 1))); do
  list+=("$work/Blu.avi" "$work/Arancio.avi")
  shorts+=("$work/short/Blu.avi" "$work/short/Arancio.avi")
done

# What the sound server plays, recorded (8 kHz mono) into the file from now until
# stop_recording.
start_recording() {
  parec --device=sequora_null.monitor --raw --format=s16le --rate=8000 --channels=1 >"$1" 2>/dev/null &
  recording=$!
}
stop_recording() { kill "$recording"; wait "$recording" 2>/dev/null || true; }

# The silences of 20 ms or more in a recording between its first and last sound, in
# milliseconds, one a line.
silences() {
  ffmpeg -hide_banner -nostats -f s16le -ar 8000 -ac 1 -i "$1" \
    -af silencedetect=noise=-45dB:duration=0.02 -f null - 2>&1 |
    awk '/silence_start:/ { start = $NF + 0; sounded = start > 0.001 }
      /silence_end:/ { if (sounded) printf "%.1f\n", ($5 - start) * 1000 }'
}

# The program's main window, where its list is.
main_window() { wmctrl -l | awk '$NF == "Sequora" {print $1; exit}'; }
# Entry i of the program's list, in its window: the list starts at 49, 26 inside a 1-pixel
# frame, with rows 13 pixels high.
row_y() { echo $((26 + 1 + 13 * $1 + 6)); }

# The command that moves a player: "program" or "mpv"; "next", "prev", "pick" (entry N, the
# third argument; the program's is a double click, which the watcher makes itself) or "open"
# (the file named third).
move_command() {
  if [ "$1" = program ] && [ "$2" = open ]; then
    echo dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.sequora \
      /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.OpenUri "string:file://$3"
  elif [ "$1" = program ]; then
    local method=Next
    [ "$2" = prev ] && method=Previous
    echo dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.sequora \
      /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$method"
  elif [ "$2" = pick ]; then
    echo "$build/bench/ipc_line" "$work/mpv.sock" "{\"command\":[\"playlist-play-index\",$3]}"
  elif [ "$2" = open ]; then
    echo "$build/bench/ipc_line" "$work/mpv.sock" "{\"command\":[\"loadfile\",\"$3\"]}"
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

# Times each move of one player ("program" or "mpv") into the files name.next, name.prev,
# name.pick and name.open: forward through the list, back, picking the entries 3 and 2 in turn,
# then opening the two files in turn from outside (the media controls' OpenUri against mpv's
# loadfile).
time_moves() {
  local player=$1 name=$2 window colour i command entry file
  window=$(video_window)
  sleep 1.5   # the first clip is under way and the engine is idle again
  start_recording "$work/$name.moves.raw"
  for move in next prev pick open; do
    for i in $(seq "$moves"); do
      # Forward from Blu the clips read orange, blue, ...; back from where that ended, the
      # colour before; entry 3 is orange, entry 2 blue; the opens go on from the last pick's.
      ((i % 2)) && entry=3 || entry=2
      (((i + moves) % 2)) && file=$work/Arancio.avi || file=$work/Blu.avi
      [ "$move" = open ] && entry=$file
      read -r -a command < <(move_command "$player" "$move" "$entry")
      if [ "$move" = next ]; then ((i % 2)) && colour=$orange || colour=$blue
      elif [ "$move" = prev ]; then (((moves - i) % 2)) && colour=$orange || colour=$blue
      elif [ "$move" = open ]; then [ "$file" = "$work/Arancio.avi" ] && colour=$orange || colour=$blue
      else ((entry == 3)) && colour=$orange || colour=$blue; fi
      if [ "$player" = program ] && [ "$move" = pick ]; then
        "$build/bench/xwatch" doubleclicked "$(main_window)" 110 "$(row_y "$entry")" "$window" 0 0 \
          320 240 "$colour"
      else
        "$build/bench/xwatch" painted "$window" 0 0 320 240 "$colour" -- "${command[@]}"
      fi >>"$work/$name.$move"
      # A pause of a whole number of frames would send every move at the same moment of the
      # clip's frame, where a player may be waiting for the next frame's time or not, and so
      # give one player its best case and another its worst; a person's key comes at any moment
      # of the frame, as these do (0.600-0.639 s, a frame of these 25 fps clips being 40 ms).
      sleep "0.6$(printf '%02d' $((RANDOM % 40)))"
    done
  done
  stop_recording
  silences "$work/$name.moves.raw" >>"$work/$name.moves.silence"
}

# Times the moves at each clip's end into name.end: from one clip's first painted frame to the
# next one's, less the clip's second.
time_ends() {
  local name=$1 window i colour=$blue
  window=$(video_window)
  "$build/bench/xwatch" painted "$window" 0 0 320 240 "$orange" -- true >/dev/null
  for i in $(seq "$moves"); do
    "$build/bench/xwatch" painted "$window" 0 0 320 240 "$colour" -- true >/dev/null
    [ "$colour" = "$blue" ] && colour=$orange || colour=$blue
    "$build/bench/xwatch" painted "$window" 0 0 320 240 "$colour" -- true |
      awk '{printf "%.1f\n", $1 - 1000}' >>"$work/$name.end"
  done
}

# Starts the program on a list (its pid in the caller's pid) and waits until it answers on the
# session bus.
start_program() {
  "$build/sequora" "$@" </dev/null >>"$work/program.log" 2>&1 &
  pid=$!
  for _ in $(seq 50); do dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.mpris.MediaPlayer2.sequora 2>/dev/null |
    grep -q true && break; sleep 0.1; done
}

run_program() {
  local pid
  start_program "${list[@]}"
  time_moves program program
  kill "$pid"; wait "$pid" 2>/dev/null || true
  start_program "${shorts[@]}"
  time_ends program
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
  rm -f "$work/mpv.sock"
  mpv --no-config "$@" --keep-open=yes --title='${filename}' "${shorts[@]}" </dev/null \
    >>"$work/mpv.log" 2>&1 &
  pid=$!
  time_ends "$name"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

for name in program mpv mpv-x11; do
  for file in next prev pick open end moves.silence; do : >"$work/$name.$file"; done
done
# Interleaved, so that a busy moment of the machine falls on every player alike.
for _ in 1 2; do
  run_program
  run_mpv mpv
  run_mpv mpv-x11 --vo=x11
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "list move to the next clip's first painted frame, median ms ($(uptime | sed 's/.*load/load/')):"
for move in next prev pick open end; do
  p=$(median "$work/program.$move") m=$(median "$work/mpv.$move") x=$(median "$work/mpv-x11.$move")
  if [ "$move" = end ]; then
    # Beyond the clip's second, a few milliseconds: a ratio of them says nothing.
    printf '  %-4s program %6s   mpv %6s (%+.1f ms)   mpv --vo=x11 %6s (%+.1f ms)\n' "$move" "$p" \
      "$m" "$(echo "$p - $m" | bc -l)" "$x" "$(echo "$p - $x" | bc -l)"
  else
    printf '  %-4s program %6s   mpv %6s (%.2fx)   mpv --vo=x11 %6s (%.2fx)\n' "$move" "$p" "$m" \
      "$(echo "$p / $m" | bc -l)" "$x" "$(echo "$p / $x" | bc -l)"
  fi
  echo "        all: program $(tr '\n' ' ' <"$work/program.$move")| mpv $(tr '\n' ' ' <"$work/mpv.$move")| x11 $(tr '\n' ' ' <"$work/mpv-x11.$move")"
done

# The silence each move above makes (4 x moves of them a run); a move with less than 20 ms of
# silence counts none.
silence_line() {
  local file=$work/$1.moves.silence
  if [ -s "$file" ]; then
    printf '%s / %s / %s' "$(median "$file")" "$(sort -n "$file" | tail -n 1)" "$(wc -l <"$file")"
  else printf '0 / 0 / 0'; fi
}
echo "silence at a move, median ms / longest ms / moves with one, of $((8 * moves)) (two runs):"
printf '  program %-20s mpv %-20s mpv --vo=x11 %s\n' "$(silence_line program)" "$(silence_line mpv)" \
  "$(silence_line mpv-x11)"
