#!/usr/bin/env bash
# Open errors that say what went wrong, and lengths past the integer range, in the user's
# configuration: a missing file handed over at start is listed and the error box names the file
# and the reason, and so does "Play" after it; a clip whose header claims 0xFFFFFFFF frames plays and
# the list still moves on at its end.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

# The texts the program's windows show, read through the accessibility bus as a screen reader
# reads them, one a line.
window_texts() {
  /usr/bin/python3 - "$program_pid" <<'PY'
import sys, pyatspi
pid = int(sys.argv[1])
def walk(node, depth=0):
    if node is None or depth > 40:
        return
    if node.name:
        print(node.name)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), depth + 1)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.get_process_id() == pid:
        walk(app)
PY
}
# Qt takes up the accessibility bus when it is there as the program starts.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' ||
  fail "no accessibility bus (scripts/deps.sh installs at-spi2-core and python3-pyatspi)"

missing="$artifacts/no such clip.avi"
rm -f "$missing"
start_program "$1" "$missing" </dev/null
wait_window Sequora >/dev/null
# The box that says why, checked by its text as a screen reader reads it, then closed.
expect_missing_box() {
  local box text
  box=$(wait_error_box "the missing file")
  text=$(window_texts | sort -u)
  grep -qF "\"$missing\": No such file or directory." <<<"$text" ||
    fail "$1: the error box does not name the file and the reason; the windows show: $(tr '\n' '|' <<<"$text")"
  echo "$1: the error box says: \"$missing\": No such file or directory."
  xdotool windowactivate --sync "$box" key Return
}
expect_missing_box "handed over at start"
no_error_box() { [ -z "$(error_boxes)" ]; }
wait_until 5 no_error_box || fail "the error box did not close"
# "Play" over the media controls, which acts as the button does; its caller is answered once the
# error box has been closed.
for _ in $(seq 50); do playerctl -l 2>/dev/null | grep -qx sequora && break; sleep 0.1; done
playerctl -p sequora play >/dev/null 2>&1 &
expect_missing_box "Play"
stop_program || fail "the program did not end when asked"

make() { [ -s "$artifacts/$1" ] || ffmpeg -v error -y "${@:2}" "$artifacts/$1"; }
make next.avi -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 \
  -shortest -c:v mpeg4 -c:a pcm_s16le
# The video stream's length in frames, 40 bytes after its stream header's tag, set to 0xFFFFFFFF.
cp "$artifacts/next.avi" "$artifacts/hugelength.avi"
offset=$(( $(grep -obUa strh "$artifacts/hugelength.avi" | head -n 1 | cut -d: -f1) + 40 ))
printf '\xff\xff\xff\xff' | dd of="$artifacts/hugelength.avi" bs=1 seek="$offset" conv=notrunc status=none
start_program "$1" "$artifacts/hugelength.avi" "$artifacts/next.avi" </dev/null
wait_window Sequora >/dev/null
wait_any_window hugelength.avi >/dev/null
deadline=$((SECONDS + 20))
until [ -n "$(video_title 'next\.avi')" ]; do
  [ $SECONDS -lt $deadline ] || fail "the list did not move on after the clip of a huge claimed length"
  [ -z "$(error_boxes)" ] || fail "an error box came up"
  sleep 0.1
done
stop_program || fail "the program did not end when asked"
echo "openerrors: ok"
