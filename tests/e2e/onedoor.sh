#!/usr/bin/env bash
# Every way into the program goes through one door, in the user's own configuration (default
# outputs, the test run's X server, window manager and sound server, a session bus): requests
# that come while a clip opens, behind the file dialog or behind an error box wait for their
# turn and keep their order; a request to end at any moment of the start ends the program in
# order; a later launch hands its files to the program that runs. The program runs with the
# check that aborts it when a handler runs inside another.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset SEQUORA_MPV_VO SEQUORA_MPV_AO
export SEQUORA_STRICT_EVENTS=1
program=$(realpath "$1")

clips=()
for name in uno due tre quattro; do
  clip="$artifacts/Door $name.avi"
  [ -s "$clip" ] || ffmpeg -v error -y -f lavfi -i testsrc=duration=20:size=160x120:rate=25 \
    -f lavfi -i sine=frequency=440:duration=20 -c:v mpeg4 -c:a pcm_s16le -shortest "$clip"
  clips+=("$clip")
done
printf 'not a video\n' >"$artifacts/Door rotto.avi"

mpris() {
  gdbus call --session --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 \
    --method "org.mpris.MediaPlayer2.Player.$1" "${@:2}"
}
title() { playerctl -p sequora metadata xesam:title 2>/dev/null || true; }
expect_title() {
  for _ in $(seq 100); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
  fail "the clip is '$(title)', not '$1'"
}
alive() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program died: $(tail -n 5 "$artifacts/program.log")"
  ! grep -q "terminate called\|inside another handler" "$artifacts/program.log" ||
    fail "$(grep "terminate called\|inside another handler" "$artifacts/program.log")"
}
wait_bus_name() {
  for _ in $(seq 100); do playerctl -l 2>/dev/null | grep -qx sequora && return 0; sleep 0.05; done
  fail "the media controls did not appear"
}
focus() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# Requests while the first clip opens (the engine is made then, the slowest open there is):
# Stop, then three Next 0.3 s apart. Each runs after the open, one at a time, and its caller
# is answered once it has run.
start_program "$program" "${clips[@]}" </dev/null
wait_bus_name
mpris Stop >"$artifacts/door-stop.txt" 2>&1 || true
callers=()
# The spacing is the scenario: requests at different moments of the open.
for _ in 1 2 3; do mpris Next >>"$artifacts/door-next.txt" 2>&1 & callers+=($!); sleep 0.3; done
for caller in "${callers[@]}"; do wait "$caller" || fail "a Next failed: $(cat "$artifacts/door-next.txt")"; done
alive
expect_title "Door quattro.avi"
stop_program || fail "the program did not end when asked"

# During an open, the user's keys on the list and a media key keep their order: Down, Down,
# then Next plays the entry after the third, not the second.
start_program "$program" "${clips[@]}" </dev/null
window=$(wait_window Sequora)
focus "$window"
xdotool key Down Down XF86AudioNext
alive
expect_title "Door quattro.avi"
stop_program || fail "the program did not end when asked"

# Behind the file dialog and behind an error box, a request waits until the user closes it;
# the box answers the keyboard.
start_program "$program" "${clips[0]}" "$artifacts/Door rotto.avi" "${clips[1]}" </dev/null
window=$(wait_window Sequora)
expect_title "Door uno.avi"
focus "$window"
xdotool key ctrl+o
wait_window "Apri Video" >/dev/null
mpris Next >"$artifacts/door-dialog.txt" 2>&1 &
caller=$!
sleep 1   # a change that must not come behind the dialog: only time shows it
[ "$(title)" = "Door uno.avi" ] || fail "the clip changed behind the file dialog: $(title)"
kill -0 "$caller" 2>/dev/null || fail "the caller was answered before its request ran"
xdotool key Escape
wait "$caller" || fail "Next failed: $(cat "$artifacts/door-dialog.txt")"
# "successivo" went to the broken entry and failed quietly, as a move through the list does;
# "Play" on it shows the error box.
mpris Play >"$artifacts/door-play.txt" 2>&1 &
caller=$!
box=$(wait_window Sequora)
for _ in $(seq 50); do
  [ "$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' | wc -l)" -ge 2 ] && break
  sleep 0.1
done
mpris Next >"$artifacts/door-box.txt" 2>&1 &
nextcaller=$!
sleep 1   # a change that must not come behind the box: only time shows it
[ "$(title)" != "Door due.avi" ] || fail "the clip changed behind the error box"
box=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' | grep -vx "$window" | head -n 1)
[ -n "$box" ] || fail "no error box"
screenshot door-errorbox
focus "$box"
xdotool key Return
wait "$caller" && fail "Play on a broken file was answered as a success"
grep -q "Door rotto.avi\|loading failed\|unrecognized" "$artifacts/door-play.txt" ||
  fail "the caller did not read the box's text: $(cat "$artifacts/door-play.txt")"
wait "$nextcaller" || fail "Next failed: $(cat "$artifacts/door-box.txt")"
expect_title "Door due.avi"
alive

# A later launch hands its files over and ends; the window that runs takes them as files
# handed over at start: appended, the first one plays. Without files it only raises the window.
"$program" "${clips[3]}" </dev/null >"$artifacts/door-second.log" 2>&1 ||
  fail "the second launch failed: $(cat "$artifacts/door-second.log")"
expect_title "Door quattro.avi"
(cd "$artifacts" && "$program" </dev/null) || fail "the second launch without files failed"
[ "$(xdotool search --all --onlyvisible --name '^Sequora$' | wc -l)" = 1 ] || fail "a second main window"
alive
stop_program || fail "the program did not end when asked"

# A request to end at any moment of the start ends the program in order (status 0) within 2 s.
for moment in 0 0.05 0.1 0.2 0.3 0.5 1; do
  "$program" "${clips[0]}" </dev/null >"$artifacts/door-term.log" 2>&1 &
  pid=$!
  # From the moment main has blocked the requests to end (SIGTERM's bit in the blocked mask);
  # before that the signal's default action ends any program, ours included.
  blocked=0
  for _ in $(seq 4000); do
    mask=$(awk '/^SigBlk/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$mask" ] && (( (16#$mask & 16#4000) != 0 )) && { blocked=1; break; }
    sleep 0.005
  done
  [ "$blocked" = 1 ] || fail "the program never blocked the requests to end"
  sleep "$moment"   # the moment of the start is the case tried: on purpose
  kill -TERM "$pid"
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "still running 2 s after SIGTERM at ${moment}s"
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "SIGTERM at ${moment}s ended the program with status $status"
done
echo "onedoor: ok"
