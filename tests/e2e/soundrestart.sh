#!/usr/bin/env bash
# The sound server dies and a new one starts on the same runtime folder while the program runs:
# within a few seconds the mute button and the volume track bar drive the new server, as a
# person uses them.
source "$(dirname "$0")/lib.sh"
[ -n "${SEQUORA_SOUND_DIR:-}" ] && [ -s "$SEQUORA_SOUND_DIR/pid" ] ||
  { echo "SKIP: no sound server of the test run (run through scripts/test.sh)"; exit 77; }
sound_server=$(cd "$(dirname "$0")/../../scripts" && pwd)/sound-server.sh

# The program is a client of the sound server that runs now (its mixer has opened there).
program_on_server() {
  pactl list clients 2>/dev/null | grep -q "application.process.id = \"$program_pid\""
}
sink_muted() { pactl get-sink-mute @DEFAULT_SINK@ | grep -q yes; }
sink_volume() { pactl get-sink-volume @DEFAULT_SINK@ | grep -o 'front-left: [0-9]*' | grep -o '[0-9]*$'; }

pactl set-sink-mute @DEFAULT_SINK@ 0
start_program "$1"
window=$(wait_window Sequora)
wait_settled "$window"
wait_until 10 program_on_server || fail "the program's mixer did not open on the sound server"

old=$(cat "$SEQUORA_SOUND_DIR/pid")
kill "$old"
for _ in $(seq 50); do kill -0 "$old" 2>/dev/null || break; sleep 0.1; done
kill -0 "$old" 2>/dev/null && fail "the sound server did not end"
wait_until 10 grep -q "stopped answering" "$artifacts/program.log" || fail "the program did not notice the server going"
"$sound_server"
[ "$(cat "$SEQUORA_SOUND_DIR/pid")" != "$old" ] || fail "no new sound server"
# The new server starts at volume 0 so that the track bar's thumb sits at its left end.
pactl set-sink-volume @DEFAULT_SINK@ 0
pactl set-sink-mute @DEFAULT_SINK@ 0
# The program looks for the server every three seconds; it has taken the new one up once it
# is one of its clients.
wait_until 15 program_on_server || fail "the program did not take up the new sound server"

# "Volume ON" and the track bar in the control panel, 55 pixels from the client's bottom.
read -r x y width height < <(client_geometry "$window")
row=$((height - 55 + 1 + 24 + 11))
xdotool mousemove --window "$window" 25 $row click 1
wait_until 5 sink_muted || fail "the mute button does not reach the new server"
screenshot soundrestart-muted

# A drag of the thumb from the left end to the right end of the track bar.
xdotool mousemove --window "$window" 46 $row mousedown 1
for step in $(seq 50 6 140); do xdotool mousemove --window "$window" "$step" $row; sleep 0.02; done
xdotool mouseup 1
dragged_up() { [ "$(sink_volume)" -ge 60000 ]; }
wait_until 5 dragged_up || true
volume=$(sink_volume)
echo "sink volume after the drag: $volume"
[ "$volume" -ge 60000 ] || fail "the drag does not reach the new server (volume $volume)"
pactl get-sink-mute @DEFAULT_SINK@ | grep -q yes || fail "the drag unmuted the sink"
screenshot soundrestart-dragged
grep -q "stopped answering" "$artifacts/program.log" || fail "the program did not notice the server going"
stop_program || fail "the program did not end when asked"
echo "soundrestart: ok"
