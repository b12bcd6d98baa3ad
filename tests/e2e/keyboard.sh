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
sleep 0.5
# Keys go to the main window, given the focus again after a dialog or the video window took it.
key() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key "$@"
  sleep 0.3
}
# A file dialog brought up by a key: the path typed into it, then Return.
answer() {
  key "$1"
  wait_window "$2" >/dev/null
  sleep 0.5
  xdotool type --delay 5 "$3"
  xdotool key Return
  sleep 0.5
}

answer ctrl+l "Apri Lista" "$list"
key Down Return
wait_any_window B.avi >/dev/null
echo "Return played B.avi"
sleep 1   # the video window takes the focus when it maps; the keys go back to the list after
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
wait_window "Informazioni su Sequora" >/dev/null
sleep 0.5
xdotool key Return
for _ in $(seq 30); do
  xwininfo -root -tree | grep -qF '"Informazioni su Sequora"' || break
  sleep 0.1
done
xwininfo -root -tree | grep -qF '"Informazioni su Sequora"' && fail "Return did not close the about box"

# Ctrl+M, then waits for the main window to be the given height.
switch_to_height() {
  local want=$1 height=0
  key ctrl+m
  window=$(wait_window Sequora)
  for _ in $(seq 30); do
    read -r _ _ _ height < <(client_geometry "$window")
    [ "$height" -eq "$want" ] && return 0
    sleep 0.1
  done
  fail "Ctrl+M did not make the window $want high (height $height)"
}
switch_to_height 55     # the compact strip
screenshot keyboard-strip
switch_to_height 208    # the full window again
stop_program || fail "the program did not end when asked"
echo "keyboard: ok"
