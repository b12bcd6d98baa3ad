#!/usr/bin/env bash
# Tab and Shift+Tab leave the play list, and right and middle clicks pick nothing: after a left
# click on the second entry, the keys and the other buttons, "elimina" deletes that entry, as
# the list saved with "Salva Lista Esecuzione" shows.
source "$(dirname "$0")/lib.sh"

list=$artifacts/keys.le
saved=$artifacts/keys-saved
rm -f "$saved.le"
printf '/nonexistent/A.avi\r\n/nonexistent/B.avi\r\n/nonexistent/C.avi\r\n/nonexistent/D.avi\r\n' >"$list"
start_program "$1" "$list"
window=$(wait_window Sequora)
wait_settled "$window"

# Entry i of the list: the list starts at 49, 26 in the client area, inside a 1-pixel frame,
# with rows 13 pixels high.
row_y() { echo $((26 + 1 + 13 * $1 + 6)); }
# The X server delivers the clicks and keys in the order sent: no pause between them.
xdotool mousemove --window "$window" 110 "$(row_y 1)" click 1
for key in Tab shift+Tab Tab Tab Tab shift+Tab shift+Tab Tab; do
  xdotool key --window "$window" "$key"
done
xdotool mousemove --window "$window" 110 "$(row_y 3)" click 3
xdotool mousemove --window "$window" 110 "$(row_y 2)" click 2
xdotool mousemove --window "$window" 110 "$(row_y 0)" keydown shift click 3 keyup shift
screenshot listkeys
# "elimina", at the top of the right panel.
xdotool mousemove --window "$window" 381 36 click 1

# "Salva Lista Esecuzione", the last button of the left panel.
xdotool mousemove --window "$window" 27 134 click 1
dialog=$(wait_window Salva)
wait_settled "$dialog"
wait_focused "$dialog"
xdotool type --delay 5 "$saved"
xdotool key Return
for _ in $(seq 30); do [ -s "$saved.le" ] && break; sleep 0.1; done
[ -s "$saved.le" ] || fail "the list was not saved"
entries=$(tr -d '\r' <"$saved.le" | xargs -n1 basename | tr '\n' ' ')
echo "saved list: $entries"
[ "$entries" = "A.avi C.avi D.avi " ] || fail "elimina did not delete the entry the user picked: $entries"
stop_program || fail "the program did not end when asked"
echo "listkeys: ok"
