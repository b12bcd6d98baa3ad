#!/usr/bin/env bash
# The compact strip as a person uses it: the toggle docks a borderless 55-pixel strip along the
# bottom of the work area at its full width; the strip follows the work area when a dock
# reserves space; a double click on its black panel brings the framed window back.
source "$(dirname "$0")/lib.sh"
program=$1
dock=$2

start_program "$program"
window=$(wait_window Sequora)
wait_settled "$window"
screenshot compact-full-before

# The main window once it shows at a height the test asks for (the full window and the strip
# are two windows in turn).
main_at_height() {
  local id h
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' 2>/dev/null); do
    read -r _ _ _ h < <(client_geometry "$id")
    "$@" "$h" && window_settled "$id" && { window=$id; return 0; }
  done
  return 1
}
is_strip() { [ "$1" -eq 55 ]; }
is_full() { [ "$1" -gt 55 ]; }

# The toggle button: Panel5 starts 55 from the client's bottom, Panel4 131 from its right.
read -r x y width height < <(client_geometry "$window")
xdotool mousemove --window "$window" $((width - 131 + 51 + 12)) $((height - 55 + 1 + 1 + 9)) click 1
wait_until 10 main_at_height is_strip || fail "the toggle did not bring the strip"

work_area() { xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | cut -d' ' -f1-4; }
check_docked() {
  local wx wy ww wh
  # The window manager settles the new window's geometry in its own time.
  for _ in $(seq 30); do
    read -r wx wy ww wh < <(work_area)
    read -r x y width height < <(client_geometry "$window")
    [ "$height" -eq 55 ] && [ $((y + height)) -eq $((wy + wh)) ] && break
    sleep 0.1
  done
  read -r left right top bottom < <(frame_extents "$window")
  echo "strip $x,$y ${width}x$height frame $left $right $top $bottom; work area $wx,$wy ${ww}x$wh"
  [ "$height" -eq 55 ] || fail "strip is $height high"
  [ "$width" -eq "$ww" ] && [ "$x" -eq "$wx" ] || fail "strip does not span the work area"
  [ $((y + height)) -eq $((wy + wh)) ] || fail "strip's lower edge is not on the work area's"
  [ "$left$right$top$bottom" = "0000" ] || fail "strip has a frame"
}
check_docked
screenshot compact-strip

# A dock that reserves 60 pixels at the bottom: the work area shrinks and the strip follows.
"$dock" 60 &
dock_pid=$!
trap 'kill $dock_pid 2>/dev/null || true; stop_program' EXIT
for _ in $(seq 50); do
  read -r _ _ _ wh < <(work_area)
  [ "$wh" -lt "$(xdpyinfo | awk '/dimensions/{split($2, d, "x"); print d[2]}')" ] && break
  sleep 0.1
done
check_docked
screenshot compact-strip-above-dock
kill "$dock_pid"
wait "$dock_pid" 2>/dev/null || true
full_work_area() { [ "$(work_area | cut -d' ' -f4)" -eq "$(xdpyinfo | awk '/dimensions/{split($2, d, "x"); print d[2]}')" ]; }
wait_until 10 full_work_area || fail "the work area did not grow back once the dock ended"
docked() {
  local wy wh
  read -r _ wy _ wh < <(work_area)
  read -r _ y _ height < <(client_geometry "$window")
  [ $((y + height)) -eq $((wy + wh)) ] && window_settled "$window"
}
wait_until 10 docked || fail "the strip did not follow the work area back down"

# A double click on the black panel behind the transport pictures brings the full window back.
xdotool mousemove --window "$window" 75 50 click --repeat 2 --delay 80 1
wait_until 10 main_at_height is_full || fail "the double click did not bring the full window back"
read -r x y width height < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
echo "full window $x,$y ${width}x$height frame $left $right $top $bottom"
[ "$height" -gt 55 ] && [ "$top" -gt 0 ] || fail "the framed window did not come back"
screenshot compact-full-after
stop_program || fail "the program did not end when asked"
echo "compact: ok"
