#!/usr/bin/env bash
# Hints in the compact strip right after start: the toggle's click brings the strip, and the
# pointer resting on "precedente" there shows its hint, whether or not the window manager has
# made the strip the active window.
source "$(dirname "$0")/lib.sh"

start_program "$1"
window=$(wait_window Sequora)
wait_settled "$window"

# The toggle button: Panel5 starts 55 from the client's bottom, Panel4 131 from its right.
read -r x y width height < <(client_geometry "$window")
xdotool mousemove --window "$window" $((width - 131 + 51 + 12)) $((height - 55 + 1 + 1 + 9)) click 1
wait_until 10 main_window_at_height 55 || fail "the toggle did not bring the strip"
# The pointer leaves the strip, as a hand does after a click.
xdotool mousemove 600 300

# A hint: a small window of the program's own beside the pointer, other than the strip.
hint_shows() {
  local id w h
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '.*' 2>/dev/null); do
    [ "$id" = "$(( window ))" ] && continue
    read -r _ _ w h < <(client_geometry "$id")
    [ "$w" -lt 200 ] && [ "$h" -lt 40 ] && return 0
  done
  return 1
}
# "precedente" lies in Panel7 under the slider, 152 + 5 from the strip's left, 1 + 26 + 2 down.
read -r x y _ _ < <(client_geometry "$window")
rest_on_precedente() {
  local step
  for step in 0 1 2 3 4; do xdotool mousemove $((x + 152 + 5 + 8 + step)) $((y + 1 + 26 + 2 + 10)); sleep 0.05; done
  wait_until 3 hint_shows
}
wait_until 10 rest_on_precedente || fail "no hint shows on \"precedente\" in the strip"
screenshot strip-hint
stop_program || fail "the program did not end when asked"
echo "striphints: ok"
