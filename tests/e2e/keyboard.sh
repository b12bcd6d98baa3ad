#!/usr/bin/env bash
# The program from the keyboard alone: Ctrl+L opens a list, Down and Return play its second
# entry, Delete removes that entry, Ctrl+Down moves another one down, Ctrl+S saves the list
# (the saved file shows both edits); then F1 opens the about box and Return closes it, and
# Ctrl+M switches to the compact strip and back.
source "$(dirname "$0")/lib.sh"

list=$artifacts/keyboard.le
saved=$artifacts/keyboard-saved
rm -f "$saved.le"
: >"$list"
for name in A B C D; do
  ffmpeg -v error -y -f lavfi -i testsrc=duration=30:size=160x120:rate=25 \
    -f lavfi -i sine=frequency=440:duration=30 -c:v mpeg4 -c:a pcm_s16le -shortest "$artifacts/$name.avi"
  printf '%s\r\n' "$artifacts/$name.avi" >>"$list"
done

start_program "$1"
window=$(wait_window Sequora)
wait_settled "$window"
# Keys go to the main window, given the focus again after a dialog or the video window took it.
# The X server keeps the keys in order, so the next key needs no pause.
key() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key "$@"
}
# A file dialog brought up by a key: the path typed into it, then Return; the dialog has gone
# from the screen once the window has its answer.
answer() {
  local dialog
  key "$1"
  dialog=$(wait_window "$2")
  wait_settled "$dialog"
  wait_focused "$dialog"
  xdotool type --delay 5 "$3"
  xdotool key Return
  wait_until 10 window_gone "$2" || fail "the $2 dialog did not close"
}

# Entry i of the list shows on the screen: its row (the list starts at 49, 26 in the client
# area, inside a 1-pixel frame, with rows 13 pixels high) holds the yellow of its text.
list_row_shown() {
  local shot=$artifacts/keyboard-row.png
  read -r x y _ _ < <(client_geometry "$window")
  import -window root -crop "300x13+$((x + 50))+$((y + 27 + 13 * $1))" "$shot" 2>/dev/null || return 1
  [ "$(convert "$shot" -fill black +opaque yellow -fill white -opaque yellow -format '%[fx:int(mean*w*h+0.5)]' info:)" -gt 20 ]
}

answer ctrl+l "Apri Lista" "$list"
wait_until 10 list_row_shown 3 || fail "the list's four entries did not show"
key Down Return
video=$(wait_any_window B.avi)
echo "Return played B.avi"
# The video window takes the focus when it maps; the keys go back to the list after.
wait_until 10 window_focused "$video" || true
key Delete
# Which entry the list makes current after a deletion is its own rule: C is made current by hand.
key Home Down
key ctrl+Down
answer ctrl+s Salva "$saved"
for _ in $(seq 30); do [ -s "$saved.le" ] && break; sleep 0.1; done
[ -s "$saved.le" ] || fail "the list was not saved"
entries=$(tr -d '\r' <"$saved.le" | xargs -n1 basename | tr '\n' ' ')
echo "saved list: $entries"
[ "$entries" = "A.avi D.avi C.avi " ] || fail "Delete and Ctrl+Down did not edit the list: $entries"

key F1
about=$(wait_window "Informazioni su Sequora")
wait_settled "$about"
wait_focused "$about"
xdotool key Return
wait_until 5 window_gone "Informazioni su Sequora" || fail "Return did not close the about box"

# Ctrl+M, then waits for the main window to be the given height. The full window and the strip
# are two windows in turn, so the window is looked up again at each look.
switch_to_height() {
  local want=$1
  key ctrl+m
  wait_until 10 main_window_at_height "$want" || fail "Ctrl+M did not make the window $want high"
}
switch_to_height 55     # the compact strip
screenshot keyboard-strip
switch_to_height 208    # the full window again
stop_program || fail "the program did not end when asked"
echo "keyboard: ok"
