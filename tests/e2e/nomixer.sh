#!/usr/bin/env bash
# With no sound server, the program warns once before its window shows, then runs on: the mute
# buttons switch without an error box and nothing crashes.
source "$(dirname "$0")/lib.sh"

PULSE_SERVER=unix:/nonexistent/native start_program "$1"
warning=$(wait_window Error)
wait_settled "$warning"
screenshot nomixer-warning
if xwininfo -root -tree | grep -F '"Sequora":' | grep -q '409x208'; then
  fail "the main window showed before the warning was answered"
fi
xdotool windowactivate --sync "$warning" key Return
window=$(wait_window Sequora)
wait_settled "$window"

# "Volume OFF" lies on "Volume ON" at the left of the control panel.
read -r x y width height < <(client_geometry "$window")
for _ in 1 2 3; do
  xdotool mousemove --window "$window" 25 $((height - 55 + 1 + 24 + 11)) click 1
  sleep 0.3   # an error box that must not come: only time shows it
done
boxes=$(xwininfo -root -tree | grep -F '"Sequora":' | grep -vc '409x208\|1x1\|3x3' || true)
[ "$boxes" -eq 0 ] || fail "an error box came up"
kill -0 "$program_pid" || fail "the program ended"
screenshot nomixer-running
stop_program || fail "the program did not end when asked"
echo "nomixer: ok"
