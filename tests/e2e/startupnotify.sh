#!/usr/bin/env bash
# Startup notification, as the desktop entry asks for it: a launch with an ID (the launcher's
# DESKTOP_STARTUP_ID) is told over when the window shows, and so is a later launch that hands
# its file to the player already running and shows no window of its own, as a launcher watching
# the root window hears it (tests/e2e/startup_watch.py).
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
python=/usr/bin/python3
"$python" -c 'import Xlib' 2>/dev/null || fail "python3-xlib is missing (scripts/deps.sh installs it)"
command -v playerctl >/dev/null || fail "playerctl is missing (scripts/deps.sh installs it)"

heard=$artifacts/startup-messages.txt
"$python" "$(dirname "$0")/startup_watch.py" >"$heard" &
watcher=$!
stop_all() { stop_program; kill "$watcher" 2>/dev/null || true; }
trap stop_all EXIT
wait_until 10 grep -q '^ready$' "$heard" || fail "the watcher did not start"

clip="$artifacts/Launched clip.avi"
ffmpeg -v error -y -f lavfi -i testsrc=duration=20:size=160x120:rate=25 -c:v mpeg4 "$clip"

DESKTOP_STARTUP_ID=launcher-4242-host-sequora-1_TIME100 start_program "$1"
trap stop_all EXIT   # start_program set its own
wait_window Sequora >/dev/null
wait_until 10 grep -qx 'remove launcher-4242-host-sequora-1_TIME100' "$heard" ||
  fail "the first launch was not told over: $(cat "$heard")"

status=0
DESKTOP_STARTUP_ID=launcher-4242-host-sequora-2_TIME200 timeout 20 "$1" "$clip" >"$artifacts/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second launch ended with $status: $(cat "$artifacts/second.log")"
wait_until 10 grep -qx 'remove launcher-4242-host-sequora-2_TIME200' "$heard" ||
  fail "the launch that handed its file over was not told over: $(cat "$heard")"
wait_until 10 bash -c '[ "$(playerctl -p sequora metadata xesam:title 2>/dev/null)" = "Launched clip.avi" ]' ||
  fail "the running player did not take the file handed over"
stop_program || fail "the program did not end when asked"
echo "startupnotify: ok"
