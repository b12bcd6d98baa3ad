#!/usr/bin/env bash
# The desktop's media controls as a desktop drives them: playerctl, a real MPRIS client, on a
# session bus of the test's own, against the running program; the interfaces' description
# against its snapshot; and a start without any session bus.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
command -v playerctl >/dev/null || fail "playerctl is missing (scripts/deps.sh installs it)"
snapshot=$(dirname "$0")/mpris-introspect.txt

for name in uno due tre; do
  ffmpeg -v error -y -f lavfi -i testsrc=duration=30:size=160x120:rate=25 \
    -f lavfi -i sine=frequency=440:duration=30 -c:v mpeg4 -c:a pcm_s16le -shortest "$artifacts/Clip $name.avi"
done

ctl() { playerctl -p sequora "$@"; }
# A command to the player, which must take it.
send() { ctl "$@" || fail "the player did not take: $*"; }
# Waits until the command's output is the expected text.
expect() {
  local want=$1 got=""; shift
  for _ in $(seq 50); do
    got=$("$@" 2>/dev/null || true)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "$* gave '$got', not '$want'"
}
position() { ctl position; }
# True when the position (seconds) lies between the two bounds.
between() { awk -v p="$(position)" -v lo="$1" -v hi="$2" 'BEGIN { exit !(p >= lo && p <= hi) }'; }

start_program "$1" "$artifacts/Clip uno.avi" "$artifacts/Clip due.avi"
wait_window Sequora >/dev/null
expect sequora playerctl -l
expect Playing ctl status
expect "Clip uno.avi" ctl metadata xesam:title
[ "$(ctl metadata mpris:length)" = 30000000 ] || fail "length $(ctl metadata mpris:length)"
wait_any_window "Clip uno.avi" >/dev/null

send pause
expect Paused ctl status
held=$(position); sleep 0.5   # a move that must not come while paused: only time shows it
[ "$(position)" = "$held" ] || fail "the position moved while paused"
send play
expect Playing ctl status
send position 12
between 11.9 14 || fail "position $(position) after a seek to 12"

send next
expect "Clip due.avi" ctl metadata xesam:title
wait_any_window "Clip due.avi" >/dev/null
expect Playing ctl status
send previous
expect "Clip uno.avi" ctl metadata xesam:title

send volume 0.4
pactl get-sink-volume @DEFAULT_SINK@ | grep -q " 40% " || fail "sink volume: $(pactl get-sink-volume @DEFAULT_SINK@)"
awk -v v="$(ctl volume)" 'BEGIN { exit !(v > 0.399 && v < 0.401) }' || fail "volume $(ctl volume)"

send stop
expect Stopped ctl status
between 0 0 || fail "position $(position) after stop"

send open "file://$(printf %s "$artifacts/Clip tre.avi" | sed 's/ /%20/g')"
expect "Clip tre.avi" ctl metadata xesam:title
ctl open "http://127.0.0.1/clip.avi" 2>/dev/null && fail "a web address was taken"
expect "Clip tre.avi" ctl metadata xesam:title

gdbus introspect --session --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 |
  sed 's/ = .*;$/;/' >"$artifacts/mpris-introspect.txt"
diff -u "$snapshot" "$artifacts/mpris-introspect.txt" || fail "the interfaces differ from their snapshot"

gdbus call --session --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Quit >/dev/null
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Quit did not end the program"
program_pid=""

# No session bus at all: the program starts and runs as before, and says nothing about it.
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus start_program "$1" "$artifacts/Clip uno.avi"
wait_window Sequora >/dev/null
wait_any_window "Clip uno.avi" >/dev/null
stop_program || fail "the program did not end when asked"
grep -i "dbus" "$artifacts/program.log" && fail "the program spoke of the missing bus"
echo "mpris: ok"
