#!/usr/bin/env bash
# Engines that take long to end, in the user's configuration: three files in a row whose header
# claims a sample rate of about a gigahertz (the sound output's buffer grows to gigabytes) peak
# no higher in memory than one does, since a new engine waits for the one ending; and closing
# the window or SIGTERM while an engine is stuck on such a file ends the program within 2 s.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

[ -s "$artifacts/tone30.wav" ] || ffmpeg -v error -y -f lavfi -i sine=frequency=500:duration=0.03 "$artifacts/tone30.wav"
for n in 1 2 3; do
  cp "$artifacts/tone30.wav" "$artifacts/hugerate$n.wav"
  printf '\x44\xac\x00\x3d\x88\x58\x01\x7a' | dd of="$artifacts/hugerate$n.wav" bs=1 seek=24 conv=notrunc status=none
done
error_boxes() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' 2>/dev/null); do
    read -r _ _ w h < <(client_geometry "$id")
    [ "$w" -eq 409 ] && [ "$h" -eq 208 ] || echo "$id"
  done
}
close_error_box() {
  local box=""
  for _ in $(seq 300); do box=$(error_boxes | head -n 1); [ -n "$box" ] && break; sleep 0.1; done
  [ -n "$box" ] || fail "no error box within 30 s"
  xdotool windowactivate --sync "$box" key Return
}
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$program_pid/status"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# One file: opened at start, stuck until the open's deadline, then let go.
start_program "$1" "$artifacts/hugerate1.wav" </dev/null
wait_window Sequora >/dev/null
close_error_box
sleep 20   # long enough for the engine let go to end
one=$(peak_kb)
stop_program || fail "the program did not end when asked"

# Three in a row over the media controls' "successivo".
start_program "$1" "$artifacts/hugerate1.wav" "$artifacts/hugerate2.wav" "$artifacts/hugerate3.wav" </dev/null
wait_window Sequora >/dev/null
close_error_box
for n in 2 3; do playerctl -p sequora next || fail "the player did not take Next"; sleep 1; done
sleep 30
three=$(peak_kb)
echo "memory peak: one huge-rate file $one kB, three in a row $three kB"
[ "$three" -le $((one + one / 4)) ] || fail "three huge-rate files peak at $three kB against $one kB for one"
stop_program || fail "the program did not end when asked"

# Ending while an engine is stuck on such a file.
for how in SIGTERM close; do
  start_program "$1" "$artifacts/hugerate1.wav" </dev/null
  window=$(wait_window Sequora)
  sleep 3
  asked=$(now_ms)
  if [ $how = SIGTERM ]; then kill -TERM "$program_pid"; else wmctrl -i -c "$(printf "0x%08x" "$window")"; fi
  for _ in $(seq 40); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program_pid" 2>/dev/null && { kill -9 "$program_pid"; fail "the program did not end within 2 s ($how)"; }
  echo "ended $(( $(now_ms) - asked )) ms after $how"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
done
echo "engineending: ok"
