#!/usr/bin/env bash
# One video window for the whole list, as users run the program (default outputs): while the
# list moves on by itself twice and then on "successivo", the video window is never unmapped
# (which would flicker, place it anew and hand it the keyboard), stays where the user moved it,
# at the size the user gave it, with the playing clip's name as its title, and the main window
# keeps the keyboard throughout. The media keys act in the video window as in the main window;
# when the list moves on to a clip without video, the window goes.
source "$(dirname "$0")/lib.sh"
# "successivo" comes over the desktop's media controls, which leave the focus alone; on a
# session bus of the test's own.
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

# Three short clips that the list moves through by itself, and a long one where it stands.
clips=()
for clip in Uno:2.5 Due:2.5 Tre:2.5 Quattro:60; do
  name=${clip%:*} seconds=${clip#*:}
  ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:duration=$seconds" -c:v mpeg4 -q:v 5 -c:a pcm_s16le "$artifacts/$name.avi"
  clips+=("$artifacts/$name.avi")
done
tone=$artifacts/Cinque.wav
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=60" "$tone"

title_of() { xprop -id "$1" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([A-Z_0-9]*) = "\(.*\)"$/\1/p'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

start_program "$program" "${clips[@]}" "$tone" </dev/null
main=$(wait_window Sequora)
video=$(wait_any_window Uno.avi)
wait_settled "$video"

wait_until 5 client_sized "$video" 320 240 ||
  fail "the video window is $(client_geometry "$video" | awk '{print $3 "x" $4}'), not the clip's 320x240"
# The user puts the video window elsewhere, makes it larger and goes back to the main window.
xdotool windowmove "$video" 600 330 windowsize "$video" 400 300
wait_until 5 client_sized "$video" 400 300 ||
  fail "the video window did not take the user's size: $(client_geometry "$video" | awk '{print $3 "x" $4}')"
wait_settled "$video"
read -r vx vy vw vh < <(client_geometry "$video")
xdotool windowactivate --sync "$main"
wait_focused "$main"
[ "$(title_of "$video")" = Uno.avi ] || fail "the user's moves took longer than the first clip"

# Everything that happens to the video window from here on, as the X server reports it.
xev -id "$video" -event structure >"$artifacts/videowindowmoves-xev.log" 2>&1 &
xev_pid=$!
trap 'kill $xev_pid 2>/dev/null || true; stop_program' EXIT

# Follows the window until its title reads the clip's name: it stays mapped, and the main
# window keeps the keyboard, at every look.
follow_until() {
  local want=$1 seen=""
  for _ in $(seq 200); do
    viewable "$video" || fail "the video window was unmapped on the way to $want (title '$(title_of "$video")')"
    window_focused "$main" || fail "the main window lost the keyboard to $(xdotool getactivewindow 2>/dev/null) on the way to $want"
    seen=$(title_of "$video")
    [ "$seen" = "$want" ] && return
    sleep 0.05
  done
  fail "the video window's title is '$seen', not $want"
}
follow_until Due.avi   # the list moves on by itself
follow_until Tre.avi   # and again
playerctl -p sequora next || fail "the player did not take Next"
follow_until Quattro.avi
sleep 0.5   # the next clip's first frames are out

kill "$xev_pid"
wait "$xev_pid" 2>/dev/null || true
unmaps=$(grep -c '^UnmapNotify' "$artifacts/videowindowmoves-xev.log" || true)
[ "$unmaps" = 0 ] || fail "the video window was unmapped $unmaps times over three moves"
read -r x y w h < <(client_geometry "$video")
[ "$x $y" = "$vx $vy" ] || fail "the video window moved from ($vx,$vy) to ($x,$y) over the moves"
[ "$w $h" = "$vw $vh" ] || fail "the video window changed from the user's ${vw}x$vh to ${w}x$h over clips of one size"
window_focused "$main" || fail "the main window lost the keyboard to $(xdotool getactivewindow)"
screenshot videowindowmoves
echo "three moves: the video window stayed mapped at ($x,$y) ${w}x$h, the main window kept the keyboard"

# The keyboard's media keys in the video window act as in the main window, with the pointer
# elsewhere (the window takes them) and over the video (the engine's window takes them).
expect_status Playing
xdotool mousemove 0 0 windowactivate --sync "$video"
wait_focused "$video"
xdotool key XF86AudioPause
expect_status Paused
xdotool mousemove --window "$video" 160 120 key XF86AudioPlay
expect_status Playing
# "successivo" on to a clip without video: there is no window to show.
xdotool key XF86AudioNext
wait_until 5 eval '! viewable "$video"' || fail "the video window stayed up for a clip without video"
[ "$(playerctl -p sequora metadata xesam:title)" = Cinque.wav ] || fail "the media key did not move on to Cinque.wav"
expect_status Playing
stop_program || fail "the program did not end when asked"
echo "video window moves: ok"
