#!/usr/bin/env bash
# The session kept awake while a video plays, against an idle inhibitor of the test's own on the
# session bus (tests/e2e/idle_inhibitor.py, which writes down every call): a desktop portal, a
# screensaver service alone, and a portal that cannot inhibit beside a screensaver. The program
# asks while a video plays and gives it back at a pause, a stop, the clip's end and its own
# end; a clip of sound alone asks nothing.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  # A session bus without the system's activatable services: only the test's inhibitor answers.
  config=$artifacts/screenawake-bus.conf
  cat >"$config" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  SEQUORA_OWN_BUS=1 exec dbus-run-session --config-file="$config" -- bash "$0" "$@"
fi
python=/usr/bin/python3
"$python" -c 'import dbus, gi' 2>/dev/null || fail "python3-dbus or python3-gi is missing (scripts/deps.sh installs them)"
command -v playerctl >/dev/null || fail "playerctl is missing (scripts/deps.sh installs it)"

video="$artifacts/Awake video.avi"
short="$artifacts/Awake short.avi"
sound="$artifacts/Awake sound.wav"
ffmpeg -v error -y -f lavfi -i testsrc=duration=30:size=160x120:rate=25 \
  -f lavfi -i sine=frequency=440:duration=30 -c:v mpeg4 -c:a pcm_s16le -shortest "$video"
ffmpeg -v error -y -f lavfi -i testsrc=duration=2:size=160x120:rate=25 \
  -f lavfi -i sine=frequency=440:duration=2 -c:v mpeg4 -c:a pcm_s16le -shortest "$short"
ffmpeg -v error -y -f lavfi -i sine=frequency=330:duration=30 -c:a pcm_s16le "$sound"

log=$artifacts/idle-inhibitor.log
inhibitor_pid=""
stop_inhibitor() {
  [ -n "$inhibitor_pid" ] || return 0
  kill "$inhibitor_pid" 2>/dev/null || true
  wait "$inhibitor_pid" 2>/dev/null || true
  inhibitor_pid=""
}
stop_all() { stop_program; stop_inhibitor; }
trap stop_all EXIT

# The inhibitions of the service in use that have not been given back.
outstanding() {
  awk -v s="$service" '$1 == s && $2 == "Inhibit" { held[$NF] = 1 }
    $1 == s && ($2 == "Close" || $2 == "UnInhibit") { delete held[$3] }
    END { n = 0; for (k in held) n++; print n }' "$log"
}
holding() { [ "$(outstanding)" -eq "$1" ]; }
expect_held() {
  wait_until 10 holding "$1" || fail "$roles: $2: $(outstanding) inhibitions held, not $1 ($(tr '\n' '|' <"$log"))"
}
ctl() { playerctl -p sequora "$@" || fail "the player did not take: $*"; }
title() { playerctl -p sequora metadata xesam:title 2>/dev/null || true; }
playing() { [ "$(title)" = "$1" ] && [ "$(playerctl -p sequora status 2>/dev/null)" = Playing ]; }

# Roles of the test's inhibitor | the service the program must use | the whole walk or not.
# With a portal that refuses and no screensaver, nothing is held and the portal is not asked
# over and over while the video plays.
cases=(
  "portal screensaver|portal|walk"
  "screensaver|screensaver|walk"
  "refusing-portal screensaver|screensaver|start"
  "refusing-portal|none|start"
)
for case in "${cases[@]}"; do
  IFS='|' read -r roles service walk <<<"$case"
  : >"$log"
  # shellcheck disable=SC2086
  "$python" "$(dirname "$0")/idle_inhibitor.py" "$log" $roles &
  inhibitor_pid=$!
  wait_until 10 grep -q '^ready$' "$log" || fail "$roles: the test's inhibitor did not start"

  start_program "$1" "$video" "$short" "$sound"
  trap stop_all EXIT   # start_program set its own
  wait_window Sequora >/dev/null
  wait_until 15 playing "Awake video.avi" || fail "$roles: the video does not play"
  if [ "$service" = none ]; then
    wait_until 10 grep -q '^portal refused' "$log" || fail "$roles: the portal was not asked"
    sleep 1   # a second of playing: only time shows how often it is asked
    refused=$(grep -c '^portal refused' "$log")
    [ "$refused" -le 2 ] || fail "$roles: the refusing portal was asked $refused times in a second of playing"
  else
    expect_held 1 "a video plays"
  fi
  if [ "$service" = portal ]; then
    grep -q '^portal Inhibit 8 ' "$log" || fail "the portal was not asked for idleness alone: $(cat "$log")"
    grep -q '^screensaver' "$log" && fail "the screensaver was asked beside the portal: $(cat "$log")"
  fi

  if [ "$walk" = walk ]; then
    ctl pause
    expect_held 0 "paused"
    ctl play
    expect_held 1 "playing again after the pause"
    ctl stop
    expect_held 0 "stopped"
    ctl next
    wait_until 15 playing "Awake short.avi" || fail "$roles: the short video does not play"
    expect_held 1 "the next video plays"
    # The short clip ends and the list moves on to the sound: nothing is held for it.
    wait_until 15 playing "Awake sound.wav" || fail "$roles: the list did not move on to the sound"
    expect_held 0 "sound alone plays"
    asked=$(grep -c " Inhibit " "$log")
    sleep 0.5   # nothing may be asked while the sound plays: only time shows it
    [ "$(grep -c " Inhibit " "$log")" -eq "$asked" ] || fail "$roles: asked while sound alone plays"
    ctl previous
    wait_until 15 playing "Awake short.avi" || fail "$roles: the short video does not play again"
    expect_held 1 "a video plays before the end"
  fi

  gdbus call --session --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 \
    --method org.mpris.MediaPlayer2.Quit >/dev/null
  wait_until 10 bash -c "! kill -0 $program_pid 2>/dev/null" || fail "$roles: Quit did not end the program"
  program_pid=""
  expect_held 0 "the program ended"
  stop_inhibitor
done
echo "screenawake: ok"
