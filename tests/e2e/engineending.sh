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
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$program_pid/status"; }
rss_kb() { awk '/VmRSS/ { print $2 }' "/proc/$program_pid/status" 2>/dev/null; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# One file: opened at start (whose failure shows the error box, as for any file handed over),
# stuck until the open's deadline, then let go.
start_program "$1" "$artifacts/hugerate1.wav" </dev/null
wait_window Sequora >/dev/null
# The engine's sound buffer grows to gigabytes within a few seconds, and goes when the open is
# given up at its deadline, which the error box shows: the peak is then behind.
given_up_once() { [ -n "$(error_boxes)" ] && [ "$(rss_kb)" -lt $(( $(peak_kb) / 4 )) ]; }
wait_until 120 given_up_once ||
  fail "the open of a huge-rate file was not given up (error boxes: $(error_boxes | wc -l), resident $(rss_kb) kB, peak $(peak_kb) kB)"
one=$(peak_kb)
stop_program || fail "the program did not end when asked"

# Three in a row over the media controls' "successivo".
start_program "$1" "$artifacts/hugerate1.wav" "$artifacts/hugerate2.wav" "$artifacts/hugerate3.wav" </dev/null
wait_window Sequora >/dev/null
# The user answers every error box as it comes: the file handed over at start shows one when
# the engine fails it, and the media controls wait behind it.
answer_error_boxes() {
  while kill -0 "$program_pid" 2>/dev/null; do
    for box in $(error_boxes); do xdotool windowactivate --sync "$box" key Return 2>/dev/null || true; done
    sleep 0.2
  done
}
answer_error_boxes &
answering=$!
# Counts the opens given up: each file's buffer grows past half of the one file's peak and
# goes again when its open is given up.
count_given_up() {
  local high=0 count=0 rss
  while rss=$(rss_kb) && [ -n "$rss" ]; do
    if [ "$rss" -gt $((one / 2)) ]; then high=1
    elif [ $high = 1 ] && [ "$rss" -lt $((one / 4)) ]; then high=0; count=$((count + 1)); echo $count >"$artifacts/given-up"; fi
    sleep 0.1
  done
}
echo 0 >"$artifacts/given-up"
count_given_up &
counting=$!
given_up() { [ "$(cat "$artifacts/given-up")" -ge "$1" ]; }
for n in 1 2; do
  # Each right after the open before it was given up, while that engine is being let go.
  wait_until 120 given_up $n || fail "the open of huge-rate file $n was not given up"
  # Answered once "successivo" has run, which waits for the engine being let go to end before
  # the next one opens: longer than a client's usual 25 s on a loaded machine.
  gdbus call --session --timeout 90 --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 \
    --method org.mpris.MediaPlayer2.Player.Next >/dev/null || fail "the player did not take Next"
done
wait_until 120 given_up 3 || fail "the open of huge-rate file 3 was not given up"
three=$(peak_kb)
kill "$counting" 2>/dev/null || true
wait "$counting" 2>/dev/null || true
kill "$answering" 2>/dev/null || true
wait "$answering" 2>/dev/null || true
echo "memory peak: one huge-rate file $one kB, three in a row $three kB"
[ "$three" -le $((one + one / 4)) ] || fail "three huge-rate files peak at $three kB against $one kB for one"
stop_program || fail "the program did not end when asked"

# Ending while an engine is stuck on such a file.
for how in SIGTERM close; do
  start_program "$1" "$artifacts/hugerate1.wav" </dev/null
  window=$(wait_window Sequora)
  wait_until 10 holds_file hugerate1.wav || fail "the clip's open did not start"
  asked=$(now_ms)
  if [ $how = SIGTERM ]; then kill -TERM "$program_pid"; else wmctrl -i -c "$(printf "0x%08x" "$window")"; fi
  for _ in $(seq 40); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program_pid" 2>/dev/null && { kill -9 "$program_pid"; fail "the program did not end within 2 s ($how)"; }
  echo "ended $(( $(now_ms) - asked )) ms after $how"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
done
echo "engineending: ok"
