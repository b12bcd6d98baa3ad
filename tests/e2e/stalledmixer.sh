#!/usr/bin/env bash
# A sound server that has stopped answering (stopped, not gone) when the program starts: the
# program waits for it a few seconds at most, then runs on as without a mixer (the no-mixer
# warning), and takes the mixer up once the server answers again; a request to end during
# such a start, or while a clip's sound output is stuck in the server, ends the program in
# order within 2 s.
source "$(dirname "$0")/lib.sh"
[ -n "${SEQUORA_SOUND_DIR:-}" ] && [ -s "$SEQUORA_SOUND_DIR/pid" ] ||
  { echo "SKIP: no sound server of the test run (run through scripts/test.sh)"; exit 77; }
unset SEQUORA_MPV_VO SEQUORA_MPV_AO
server=$(cat "$SEQUORA_SOUND_DIR/pid")
resume_server() { kill -CONT "$server" 2>/dev/null || true; }
trap 'resume_server; stop_program' EXIT
pactl set-sink-mute @DEFAULT_SINK@ 0

# Visible windows of the program: the main window is 409x208, any other is a box.
windows_of_kind() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '.' 2>/dev/null); do
    read -r _ _ w h < <(client_geometry "$id")
    if [ "$w" -eq 409 ] && [ "$h" -eq 208 ]; then [ "$1" = main ] && echo "$id"
    else [ "$1" = box ] && echo "$id"; fi
  done
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

kill -STOP "$server"
started=$(now_ms)
"$1" >"$artifacts/program.log" 2>&1 &
program_pid=$!
trap 'resume_server; stop_program' EXIT
box=""
for _ in $(seq 150); do
  box=$(windows_of_kind box | head -n 1)
  [ -n "$box" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program died"
  sleep 0.05
done
[ -n "$box" ] || fail "no window within 7.5 s while the sound server does not answer"
shown=$(( $(now_ms) - started ))
echo "the no-mixer warning showed $shown ms after the start"
[ "$shown" -le 6000 ] || fail "the warning took $shown ms"
screenshot stalledmixer-warning
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 50); do window=$(windows_of_kind main | head -n 1); [ -n "$window" ] && break; sleep 0.1; done
[ -n "$window" ] || fail "the main window did not show"

# The server answers again: within a few seconds the mute button drives it. Until the program
# has taken the server up, a click only switches the button; so the button is clicked, a
# second apart, until a click mutes the sink.
resume_server
pactl set-sink-mute @DEFAULT_SINK@ 0
read -r _ _ _ height < <(client_geometry "$window")
click_mute() { xdotool mousemove --window "$window" 25 $((height - 55 + 1 + 24 + 11)) click 1; }
sink_muted() { pactl get-sink-mute @DEFAULT_SINK@ | grep -q yes; }
mute_reaches_server() { click_mute; wait_until 1 sink_muted; }
wait_until 15 mute_reaches_server || fail "the mute button does not reach the server once it answers"
click_mute
stop_program || fail "the program did not end when asked"

# The server stops answering while a clip plays: the engine's sound output is stuck in it, and
# a request to end still ends the program in order within 2 s, leaving the engine behind.
clip=$artifacts/stalledmixer.avi
[ -s "$clip" ] || ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=30 \
  -f lavfi -i sine=duration=30 -shortest -c:v mpeg4 -c:a pcm_s16le "$clip"
"$1" "$clip" >"$artifacts/program.log" 2>&1 </dev/null &
program_pid=$!
wait_any_window stalledmixer.avi >/dev/null
# The clip's sound flows into the server before it stops answering.
sound_flows() { pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$program_pid\""; }
wait_until 15 sound_flows || fail "the clip's sound did not reach the sound server"
kill -STOP "$server"
sleep 1   # the engine's output fills and blocks on the stopped server: no sign shows when it has
asked=$(now_ms)
kill -TERM "$program_pid"
for _ in $(seq 40); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$program_pid" 2>/dev/null && { sleep 3; kill -0 "$program_pid" 2>/dev/null && kill -9 "$program_pid"; fail "the program did not end within 2 s of SIGTERM while its sound output was stuck ($(tail -n 3 "$artifacts/program.log" | tr "\n" " "))"; }
rc=0; wait "$program_pid" || rc=$?
program_pid=""
echo "with the sound output stuck: ended $(( $(now_ms) - asked )) ms after SIGTERM, exit status $rc"
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM with the sound output stuck"
resume_server
# A request to end while the start waits for the server: an orderly end, within 2 s.
kill -STOP "$server"
"$1" >"$artifacts/program.log" 2>&1 &
program_pid=$!
sleep 1   # on purpose a moment inside the start's wait for the server (3 s at most)
asked=$(now_ms)
kill -TERM "$program_pid"
for _ in $(seq 40); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$program_pid" 2>/dev/null && { kill -9 "$program_pid"; fail "the program did not end within 2 s of SIGTERM"; }
rc=0; wait "$program_pid" || rc=$?
program_pid=""
echo "ended $(( $(now_ms) - asked )) ms after SIGTERM, exit status $rc"
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM during the start"
resume_server

echo "stalledmixer: ok"
