#!/usr/bin/env bash
# Clips the engine finds awkward, in the user's own configuration (default outputs, standard
# input from /dev/null): a list of 30 ms and 1 ms sounds and files cut off mid-stream plays
# through to its last entry; a file that holds the engine up ends in the error box within the
# open's time limit while the window goes on answering, also when it is handed over at start,
# and a request to close the window
# while such a file loads is acted on at once.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

make() { [ -s "$artifacts/$1" ] || ffmpeg -v error -y "${@:2}" "$artifacts/$1"; }
make tone30.wav -f lavfi -i sine=frequency=500:duration=0.03
make tone1.wav -f lavfi -i sine=frequency=500:duration=0.001
make whole.wav -f lavfi -i sine=duration=1
make whole.mkv -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 \
  -shortest -c:v mpeg4 -c:a pcm_s16le
make last.avi -f lavfi -i testsrc=size=160x120:rate=25:duration=1 -f lavfi -i sine=duration=1 \
  -shortest -c:v mpeg4 -c:a pcm_s16le
head -c 3000 "$artifacts/whole.wav" >"$artifacts/cut.wav"
head -c 20000 "$artifacts/whole.mkv" >"$artifacts/cut.mkv"
# A header that claims a sample rate of about a gigahertz.
cp "$artifacts/tone30.wav" "$artifacts/hugerate.wav"
printf '\x44\xac\x00\x3d\x88\x58\x01\x7a' |
  dd of="$artifacts/hugerate.wav" bs=1 seek=24 conv=notrunc status=none

list=()
for _ in 1 2 3; do
  list+=("$artifacts/tone30.wav" "$artifacts/cut.wav" "$artifacts/tone1.wav" "$artifacts/cut.mkv")
done
start_program "$1" "${list[@]}" "$artifacts/last.avi" </dev/null
wait_window Sequora >/dev/null
deadline=$((SECONDS + 60))
until [ -n "$(video_title 'last\.avi')" ]; do
  [ $SECONDS -lt $deadline ] || fail "the list did not reach its last entry"
  kill -0 "$program_pid" 2>/dev/null || fail "the program died: $(tail -n 5 "$artifacts/program.log")"
  sleep 0.1
done
stop_program || fail "the program did not end when asked"
echo "awkward clips: the list played through"

# The file that holds the engine up comes after a clip, so the move to it is the automatic one,
# whose failure shows the error box.
start_program "$1" "$artifacts/last.avi" "$artifacts/hugerate.wav" </dev/null
window=$(wait_window Sequora)
boxes() { xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' 2>/dev/null | grep -vx "$window" || true; }
# Waits for an error box, up to 25 s (past the open's time limit); the argument names the case.
await_box() {
  local started=$SECONDS
  until [ -n "$(boxes)" ]; do
    [ $((SECONDS - started)) -lt 25 ] || fail "no error box $1"
    kill -0 "$program_pid" 2>/dev/null || fail "the program died: $(tail -n 5 "$artifacts/program.log")"
    sleep 0.2
  done
  echo "error box $1 after $((SECONDS - started)) s"
}
await_box "within the open's time limit"
screenshot stuck-clip-error
# The box answers the keyboard; the list stays where it failed and the window works on.
xdotool windowactivate --sync "$(boxes | head -n 1)" key Return
for _ in $(seq 50); do [ -z "$(boxes)" ] && break; sleep 0.1; done
[ -z "$(boxes)" ] || fail "the error box did not close"
stop_program || fail "the program did not end when asked"

# Handed over at start, the same file shows the error box too: the engine drops the sound it
# cannot set up only once the clip has started, and fails the file after the open would
# otherwise have taken it. The entry stays and the player stands stopped.
start_program "$1" "$artifacts/hugerate.wav" </dev/null
window=$(wait_window Sequora)
await_box "for the file handed over at start"
xdotool windowactivate --sync "$(boxes | head -n 1)" key Return
expect_status Stopped
stop_program || fail "the program did not end when asked"

# A close request while the engine is held up ends the program at once.
start_program "$1" "$artifacts/hugerate.wav" </dev/null
window=$(wait_window Sequora)
wait_until 10 holds_file hugerate.wav || fail "the clip's open did not start"
asked=$(date +%s%N)
wmctrl -i -c "$(printf "0x%08x" "$window")"
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not close while a clip was loading"
echo "closed $(( ($(date +%s%N) - asked) / 1000000 )) ms after the request"
program_pid=""
echo "awkwardclips: ok"
