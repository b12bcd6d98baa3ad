#!/usr/bin/env bash
# The program starts as designed: caption, frame corner at 141, 107, client area 409 x 208, a
# caption bar that asks for the caption text alone.
source "$(dirname "$0")/lib.sh"

start_program "$1"
window=$(wait_window Sequora)
wait_settled "$window"

read -r x y width height < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
echo "client $x,$y ${width}x$height; frame extents $left $right $top $bottom"
[ "$width" -eq 409 ] && [ "$height" -eq 208 ] || fail "client area ${width}x$height, not 409x208"
[ $((x - left)) -eq 141 ] && [ $((y - top)) -eq 107 ] || fail "frame corner at $((x - left)),$((y - top)), not 141,107"

xprop -id "$window" WM_NAME | grep -q '"Sequora"' || fail "caption is not Sequora"
# Motif hints: functions and decorations given; decorations border, resize handle and title only.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
[ "$hints" = "0x3, 0x2e, 0xe, 0x0, 0x0" ] || fail "window manager hints are '$hints'"

screenshot startup
stop_program || fail "the program did not end when asked"
echo "startup: ok"
