#!/usr/bin/env bash
# The desktop's media controls as a desktop drives them: playerctl, a real MPRIS client, on a
# session bus of the test's own, against the running program; the properties a client sets,
# inside and outside their range, and seeks by any offset; a list file opened; the interfaces'
# description against its snapshot; a start without any session bus; and the volume once a
# sound server that was not there at the start answers.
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
dest=org.mpris.MediaPlayer2.sequora
call() { gdbus call --session --dest $dest --object-path /org/mpris/MediaPlayer2 --method "$@"; }
sink_percent() { pactl get-sink-volume @DEFAULT_SINK@ | grep -o '[0-9]*%' | head -n 1; }
rate() { call org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player Rate; }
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

# Properties set by a client: a value out of range is the nearest end of it, NaN names no
# volume, and the one rate is 1.0 (0.0 pauses, as the interface has it).
# Property | value | the sink's volume after | status after
properties=(
  "Volume|0.25|25%|Playing"
  "Volume|nan|25%|Playing"
  "Volume|inf|100%|Playing"
  "Volume|-0.5|0%|Playing"
  "Volume|1e308|100%|Playing"
  "Rate|1.0|100%|Playing"
  "Rate|2.0|100%|Playing"
  "Rate|0.0|100%|Paused"
)
for row in "${properties[@]}"; do
  IFS='|' read -r property value volume status <<<"$row"
  call org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player "$property" "<$value>" >/dev/null ||
    fail "setting $property to $value was refused"
  sleep 0.3   # a change that must not come (or not go further): only time shows it
  [ "$(sink_percent)" = "$volume" ] || fail "$property $value: sink volume $(sink_percent), not $volume"
  expect "$status" ctl status
  [ "$(rate)" = "(<1.0>,)" ] || fail "$property $value: rate $(rate)"
done
send play
expect Playing ctl status

# Seeks by any offset while playing: past the end the list moves on, before the start is the
# start; the place is worked out without overflow.
expect "Clip uno.avi" ctl metadata xesam:title
call org.mpris.MediaPlayer2.Player.Seek 9223372036854775807 >/dev/null || fail "the longest seek was refused"
expect "Clip due.avi" ctl metadata xesam:title
expect Playing ctl status
send position 5
call org.mpris.MediaPlayer2.Player.Seek -- -9223372036854775808 >/dev/null || fail "the longest seek back was refused"
between 0 1.5 || fail "position $(position) after the longest seek back"
expect "Clip due.avi" ctl metadata xesam:title
send previous

send stop
expect Stopped ctl status
between 0 0 || fail "position $(position) after stop"

send open "file://$(printf %s "$artifacts/Clip tre.avi" | sed 's/ /%20/g')"
expect "Clip tre.avi" ctl metadata xesam:title
ctl open "http://127.0.0.1/clip.avi" 2>/dev/null && fail "a web address was taken"
expect "Clip tre.avi" ctl metadata xesam:title

# A list file opened: its entries are appended and the first of them plays.
list="$artifacts/Mpris list.le"
printf '%s\r\n' "$artifacts/Clip due.avi" "$artifacts/Clip uno.avi" >"$list"
send open "file://$(printf %s "$list" | sed 's/ /%20/g')"
expect "Clip due.avi" ctl metadata xesam:title
expect Playing ctl status
send next
expect "Clip uno.avi" ctl metadata xesam:title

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

# A sound server that answers only after the start: once the program has taken it up, the
# volume follows it and can be set.
late=$(mktemp -d /tmp/sequora-late-sound.XXXXXX)
late_pactl() { XDG_RUNTIME_DIR=$late PULSE_SERVER=unix:$late/pulse/native pactl "$@"; }
stop_late_server() {
  stop_program || true
  [ -s "$late/sound/pid" ] && kill "$(cat "$late/sound/pid")" 2>/dev/null
  rm -rf "$late"
}
XDG_RUNTIME_DIR=$late PULSE_SERVER=unix:$late/pulse/native start_program "$1"
trap stop_late_server EXIT
warning=$(wait_window Error)   # "Nessun mixer presente in questo sistema !"
xdotool windowactivate --sync "$warning" key Return
wait_window Sequora >/dev/null
expect sequora playerctl -l
XDG_RUNTIME_DIR=$late PULSE_SERVER=unix:$late/pulse/native SEQUORA_SOUND_DIR=$late/sound "$(dirname "$0")/../../scripts/sound-server.sh"
late_pactl set-sink-volume @DEFAULT_SINK@ 10%
late_client() { late_pactl list clients 2>/dev/null | grep -q "application.process.id = \"$program_pid\""; }
wait_until 15 late_client || fail "the program did not take up the sound server that came later"
volume_near() { awk -v v="$(ctl volume 2>/dev/null)" -v want="$1" 'BEGIN { exit !(v > want - 0.002 && v < want + 0.002) }'; }
wait_until 5 volume_near 0.1 || fail "the volume $(ctl volume) does not follow the later server's 10%"
call org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume "<0.6>" >/dev/null ||
  fail "the volume cannot be set once a mixer is there"
late_at_60() { late_pactl get-sink-volume @DEFAULT_SINK@ | grep -q " 60% "; }
wait_until 5 late_at_60 || fail "the later server's volume: $(late_pactl get-sink-volume @DEFAULT_SINK@)"
echo "mpris: ok"
