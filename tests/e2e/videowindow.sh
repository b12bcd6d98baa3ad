#!/usr/bin/env bash
# The video window is Sequora's: with the default outputs under the test X server, the window
# a clip's video shows in has the program's window class and icon (those of the main window),
# opens at the clip's size and asks to keep its shape, takes its keys (Space plays and pauses
# through the same handler as the "Pausa" picture, "f" switches fullscreen), closing it lets
# the clip go while the program goes on, and closing the main window ends the program while a
# video shows. A clip without video opens no window. Under a headless Wayland compositor
# without XWayland, the engine's own Wayland window has the program's app id; that part skips,
# saying why, where the compositor cannot start.
source "$(dirname "$0")/lib.sh"
# The play state is read back through the desktop's media controls, on a session bus of the
# test's own.
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

clip=$artifacts/Finestra.avi
ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=25:duration=60" \
  -f lavfi -i "sine=frequency=440:duration=60" -c:v mpeg4 -q:v 5 -c:a pcm_s16le "$clip"
tone=$artifacts/Suono.wav
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=60" "$tone"

# The top-level client window (the one the window manager manages) with this exact title.
video_client() {
  local title=$1 id
  for _ in $(seq 100); do
    for id in $(xwininfo -root -tree | { grep -F "\"$title\":" || true; } | awk '{print $1}'); do
      xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Normal' && { echo "$id"; return; }
    done
    sleep 0.1
  done
  fail "no managed window titled $title"
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

start_program "$program" "$clip"
main=$(wait_window Sequora)
video=$(video_client Finestra.avi)
class=$(xprop -id "$video" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "sequora", "Sequora"' ] || fail "the video window's class: $class"
icon=$(xprop -id "$video" _NET_WM_ICON | md5sum)
main_icon=$(xprop -id "$main" _NET_WM_ICON | md5sum)
xprop -id "$video" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the video window has no icon of its own"
[ "$icon" = "$main_icon" ] || fail "the video window's icon is not the program's"
echo "X11: the video window is $class, with the program's icon"

wait_until 5 client_sized "$video" 320 240 ||
  fail "the video window is $(client_geometry "$video" | awk '{print $3 "x" $4}'), not the clip's 320x240"
# The window manager is asked to keep the window the clip's shape, as the engine's own asked.
xprop -id "$video" WM_NORMAL_HINTS | grep -q 'minimum aspect ratio: 320/240' ||
  fail "the video window does not ask for the clip's shape: $(xprop -id "$video" WM_NORMAL_HINTS)"
screenshot videowindow-shown

# Its keys, wherever the pointer is: Space pauses and plays as the "Pausa" picture does.
expect_status Playing
xdotool mousemove 0 0 windowactivate --sync "$video" key space
expect_status Paused
read -r _ _ w h < <(client_geometry "$video")
xdotool mousemove --window "$video" $((w / 2)) $((h / 2)) key space
expect_status Playing
xdotool key f
read -r sw sh < <(screen_size)
wait_until 5 client_sized "$video" "$sw" "$sh" || fail "'f' gave $(client_geometry "$video" | awk '{print $3 "x" $4}') on a ${sw}x$sh screen"
xdotool key Escape
for _ in $(seq 50); do
  read -r _ _ vw vh < <(client_geometry "$video")
  [ "$vw" -eq 320 ] && break
  sleep 0.1
done
[ "$vw" -eq 320 ] || fail "Esc left the window ${vw}x$vh"

# Closing it lets the clip go; the program goes on.
wmctrl -i -c "$video"
for _ in $(seq 50); do viewable "$video" || break; sleep 0.1; done
viewable "$video" && fail "the video window stayed open when closed"
kill -0 "$program_pid" || fail "the program ended with the video window"
viewable "$main" || fail "the main window went away with the video window"
stop_program || fail "the program did not end when asked"

# A clip without video shows no window.
start_program "$program" "$tone"
wait_window Sequora >/dev/null
expect_status Playing
sleep 1
for id in $(xwininfo -root -tree | { grep -F '"Suono.wav":' || true; } | awk '{print $1}'); do
  viewable "$id" && fail "a window opened for a clip without video"
done
stop_program || fail "the program did not end when asked"

# Closing the main window ends the program while a video shows, as it does without one.
start_program "$program" "$clip"
main=$(wait_window Sequora)
video=$(video_client Finestra.avi)
wmctrl -i -c "$main"
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program went on with only the video window"
program_pid=""

# A request to end while a video shows ends the program in order (status 0) within 2 s, and
# the engine ends with its window in place (Xlib ends a program whose window went first with
# status 1 and "X Error"). Both faults were races, so the case runs a few times.
for run in 1 2 3; do
  start_program "$program" "$clip"
  video_client Finestra.avi >/dev/null   # the video shows
  kill -TERM "$program_pid"
  for _ in $(seq 20); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && fail "run $run: still running 2 s after SIGTERM with a video showing"
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" = 0 ] || fail "run $run: SIGTERM with a video showing ended the program with status $status: $(grep -v pw.conf "$artifacts/program.log" | tail -n 4)"
  grep -q "X Error" "$artifacts/program.log" && fail "run $run: $(grep -A 2 "X Error" "$artifacts/program.log")"
done
echo "X11: ok"

# Wayland without XWayland: the engine's own window, with the program's app id.
skip() { echo "SKIP: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed (scripts/deps.sh installs it)"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  skip "Qt's Wayland backend is not installed (qt6-wayland)"
# Weston runs as an ordinary user; the program runs as the test's own user, with the test's
# sound server (so no warning box holds up the clip), and reaches weston's socket by its path.
start_headless_weston
for _ in $(seq 50); do [ -S "$runtime/sequora-wl" ] && break; sleep 0.1; done
[ -S "$runtime/sequora-wl" ] || skip "headless weston did not start: $(tail -n 3 "$runtime/weston.log" 2>/dev/null)"

log=$runtime/program-videowindow.log
env -u DISPLAY WAYLAND_DISPLAY="$runtime/sequora-wl" QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland \
  WAYLAND_DEBUG=client "$program" "$clip" >"$log" 2>&1 &
program_pid=$!
titled='xdg_toplevel@[0-9]*\.set_title("Finestra\.avi")'
for _ in $(seq 150); do grep -q "$titled" "$log" && break; sleep 0.1; done
grep -q "$titled" "$log" || fail "Wayland: no video window ($(grep -v '^\[' "$log" | tail -n 3))"
kill -0 "$program_pid" || fail "Wayland: the program died"
app_ids=$(grep -o 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$log" | sed 's/.*set_app_id(//' | sort | uniq -c)
echo "Wayland app ids set (count, id):" $app_ids
grep -o 'set_app_id("[^"]*")' "$log" | grep -qv 'set_app_id("sequora")' && fail "Wayland: a window is not Sequora's: $app_ids"
[ "$(grep -c 'xdg_toplevel@[0-9]*\.set_app_id("sequora")' "$log")" -ge 2 ] ||
  fail "Wayland: the main window and the video window do not both say sequora: $app_ids"
echo "Wayland: the video window's app id is sequora"
stop_program || fail "the program did not end when asked"
echo "video window: ok"
