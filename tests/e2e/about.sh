#!/usr/bin/env bash
# "Info..." shows the about dialog centred on the screen; "&OK" closes it.
source "$(dirname "$0")/lib.sh"

start_program "$1"
window=$(wait_window Sequora)
wait_settled "$window"
read -r x y width height < <(client_geometry "$window")
xdotool mousemove --window "$window" $((width - 131 + 104 + 12)) $((height - 55 + 1 + 1 + 9)) click 1
dialog=$(wait_window "Informazioni su Sequora")
wait_settled "$dialog"
read -r dx dy dw dh < <(client_geometry "$dialog")
read -r sw sh < <(xdpyinfo | awk '/dimensions/{split($2, d, "x"); print d[1], d[2]}')
echo "dialog $dx,$dy ${dw}x$dh on ${sw}x$sh"
[ "$dw" -eq 340 ] && [ "$dh" -eq 173 ] || fail "the dialog's client area is ${dw}x$dh"
centre_x=$((dx + dw / 2)); centre_y=$((dy + dh / 2))
[ $((centre_x - sw / 2)) -le 3 ] && [ $((sw / 2 - centre_x)) -le 3 ] || fail "not centred across"
[ $((centre_y - sh / 2)) -le 15 ] && [ $((sh / 2 - centre_y)) -le 15 ] || fail "not centred down"
screenshot about
wait_focused "$dialog"
xdotool key Return
wait_until 5 window_gone "Informazioni su Sequora" || fail "the dialog did not close"
stop_program || fail "the program did not end when asked"
echo "about: ok"
