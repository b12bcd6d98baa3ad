#!/usr/bin/env bash
# The sound server dies and a new one starts on the same runtime folder while the program runs:
# within a few seconds the mute button and the volume track bar drive the new server, as a
# person uses them.
source "$(dirname "$0")/lib.sh"
[ -n "${SEQUORA_SOUND_DIR:-}" ] && [ -s "$SEQUORA_SOUND_DIR/pid" ] ||
  { echo "SKIP: no sound server of the test run (run through scripts/test.sh)"; exit 77; }
sound_server=$(cd "$(dirname "$0")/../../scripts" && pwd)/sound-server.sh

pactl set-sink-mute @DEFAULT_SINK@ 0
start_program "$1"
window=$(wait_window Sequora)
sleep 0.5

old=$(cat "$SEQUORA_SOUND_DIR/pid")
kill "$old"
for _ in $(seq 50); do kill -0 "$old" 2>/dev/null || break; sleep 0.1; done
kill -0 "$old" 2>/dev/null && fail "the sound server did not end"
sleep 1
"$sound_server"
[ "$(cat "$SEQUORA_SOUND_DIR/pid")" != "$old" ] || fail "no new sound server"
# The new server starts at volume 0 so that the track bar's thumb sits at its left end.
pactl set-sink-volume @DEFAULT_SINK@ 0
pactl set-sink-mute @DEFAULT_SINK@ 0
sleep 4   # the program looks for the server every three seconds

# "Volume ON" and the track bar in the control panel, 55 pixels from the client's bottom.
read -r x y width height < <(client_geometry "$window")
row=$((height - 55 + 1 + 24 + 11))
xdotool mousemove --window "$window" 25 $row click 1
sleep 0.5
pactl get-sink-mute @DEFAULT_SINK@ | grep -q yes || fail "the mute button does not reach the new server"
screenshot soundrestart-muted

# A drag of the thumb from the left end to the right end of the track bar.
xdotool mousemove --window "$window" 46 $row mousedown 1
for step in $(seq 50 6 140); do xdotool mousemove --window "$window" "$step" $row; sleep 0.02; done
xdotool mouseup 1
sleep 0.5
volume=$(pactl get-sink-volume @DEFAULT_SINK@ | grep -o 'front-left: [0-9]*' | grep -o '[0-9]*$')
echo "sink volume after the drag: $volume"
[ "$volume" -ge 60000 ] || fail "the drag does not reach the new server (volume $volume)"
pactl get-sink-mute @DEFAULT_SINK@ | grep -q yes || fail "the drag unmuted the sink"
screenshot soundrestart-dragged
grep -q "stopped answering" "$artifacts/program.log" || fail "the program did not notice the server going"
stop_program || fail "the program did not end when asked"
echo "soundrestart: ok"
