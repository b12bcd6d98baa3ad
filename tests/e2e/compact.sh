#!/usr/bin/env bash
# The compact strip as a person uses it: the toggle docks a borderless 55-pixel strip along the
# bottom of the work area at its full width; the strip follows the work area when a dock
# reserves space; a double click on its black panel brings the framed window back.
source "$(dirname "$0")/lib.sh"
program=$1
dock=$2

start_program "$program"
window=$(wait_window Sequora)
sleep 0.5
screenshot compact-full-before

# The toggle button: Panel5 starts 55 from the client's bottom, Panel4 131 from its right.
read -r x y width height < <(client_geometry "$window")
xdotool mousemove --window "$window" $((width - 131 + 51 + 12)) $((height - 55 + 1 + 1 + 9)) click 1
sleep 1
window=$(wait_window Sequora)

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
sleep 0.5
check_docked
screenshot compact-strip-above-dock
kill "$dock_pid"
sleep 0.5

# A double click on the black panel behind the transport pictures brings the full window back.
xdotool mousemove --window "$window" 75 50 click --repeat 2 --delay 80 1
sleep 1
window=$(wait_window Sequora)
read -r x y width height < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
echo "full window $x,$y ${width}x$height frame $left $right $top $bottom"
[ "$height" -gt 55 ] && [ "$top" -gt 0 ] || fail "the framed window did not come back"
screenshot compact-full-after
stop_program || fail "the program did not end when asked"
echo "compact: ok"
