#!/usr/bin/env bash
# The clip counter of a list of a million entries shows whole: it runs on past the slider's
# panel over the black area beside it, in the window at its designed size and again after a
# return from the compact strip, which brings the window back at its designed client size.
source "$(dirname "$0")/lib.sh"

list=$artifacts/million.le
awk 'BEGIN { for (i = 1; i <= 1000000; i++) printf "/nonexistent/clip %07d.avi\r\n", i }' >"$list"
start_program "$1" "$list"
window=$(wait_window Sequora)
wait_settled "$window"

# Yellow pixels of the counter's row to the right of the slider's panel (x from 278 in the
# client area, the counter's text row 32 to 44 of the 55-pixel control panel).
counter_overflow() {
  local shot=$artifacts/counter-row-$1.png
  read -r x y width height < <(client_geometry "$window")
  import -window root -crop "130x13+$((x + 278))+$((y + height - 55 + 32))" "$shot"
  convert "$shot" -fill black +opaque yellow -fill white -opaque yellow -format '%[fx:int(mean*w*h+0.5)]' info:
}
client_size() { client_geometry "$window" | awk '{print $3 "x" $4}'; }
# The window at its designed size with the counter drawn whole past the panel's edge.
counter_whole() { [ "$(client_size)" = 409x208 ] && [ "$(counter_overflow "$1")" -gt 20 ]; }

# "successivo" moves to the second entry and writes the counter "  Clip 2/1000000".
read -r x y width height < <(client_geometry "$window")
xdotool mousemove --window "$window" 195 $((height - 55 + 39)) click 1
wait_until 10 counter_whole full || true
screenshot counter-full
[ "$(client_size)" = 409x208 ] || fail "the window is $(client_size)"
[ "$(counter_overflow full)" -gt 20 ] || fail "the counter is cut at the panel's edge"

# To the strip with the toggle button and back with it: each switch has happened when the
# window shows at the other height.
for want in 55 208; do
  read -r x y width height < <(client_geometry "$window")
  xdotool mousemove --window "$window" $((width - 131 + 51 + 12)) $((height - 55 + 1 + 1 + 9)) click 1
  wait_until 10 main_window_at_height "$want" || fail "the toggle did not make the window $want high"
done
wait_until 10 counter_whole after-strip || true
screenshot counter-after-strip
[ "$(client_size)" = 409x208 ] || fail "back from the strip the window is $(client_size), not 409x208"
[ "$(counter_overflow after-strip)" -gt 20 ] || fail "back from the strip the counter is cut"
stop_program || fail "the program did not end when asked"
echo "counter: ok"
