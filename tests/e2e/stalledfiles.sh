#!/usr/bin/env bash
# Entries on a share that stopped answering (a file system whose reads never return), in the
# user's configuration: the first fails in the error box at the open's deadline, the next ones
# of the same share at once; none leaves a video window behind, and the share holds one small
# thread while it stays stuck; SIGTERM and the
# window's close end the program within 2 s however many are stuck.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset SEQUORA_MPV_VO SEQUORA_MPV_AO
stall_fs=$(dirname "$2")/stall_fs
[ -x "$stall_fs" ] || { echo "SKIP: stall_fs was not built (libfuse3-dev is missing)"; exit 77; }
[ -w /dev/fuse ] && [ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting the stalling file system needs /dev/fuse and root"; exit 77; }

mount=$artifacts/stalled
mkdir -p "$mount"
fusermount3 -u -z "$mount" 2>/dev/null || true
"$stall_fs" "$mount" -f &
fs_pid=$!
take_down() { kill -9 "$fs_pid" 2>/dev/null || true; fusermount3 -u -z "$mount" 2>/dev/null || true; }
for _ in $(seq 50); do grep -q " $mount " /proc/mounts && break; sleep 0.1; done
grep -q " $mount " /proc/mounts || fail "the stalling file system did not mount"

clip=$artifacts/good.avi
[ -s "$clip" ] || ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=duration=1 -shortest -c:v mpeg4 -c:a pcm_s16le "$clip"

count() { ls "/proc/$program_pid/$1" | wc -l; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

run() {
  # The good clip plays first; the automatic move to the first stuck entry shows the error box.
  start_program "$1" "$clip" "$mount/uno.avi" "$mount/due.avi" "$mount/tre.avi" </dev/null
  trap 'stop_program; take_down' EXIT
  wait_window Sequora >/dev/null
  wait_any_window good.avi >/dev/null
  base_threads=$(count task) base_fds=$(count fd)
  echo "playing the good clip: $base_threads threads, $base_fds descriptors"
  local moved box="" n
  moved=$(now_ms)
  for _ in $(seq 300); do box=$(error_boxes | head -n 1); [ -n "$box" ] && break; sleep 0.1; done
  [ -n "$box" ] || fail "no error box within 30 s"
  echo "error box $(( $(now_ms) - moved )) ms after the good clip started"
  xdotool windowactivate --sync "$box" key Return
  for _ in $(seq 50); do [ -z "$(error_boxes)" ] && break; sleep 0.1; done
  [ -z "$(error_boxes)" ] || fail "the error box did not close"
  # "successivo" over the media controls: two more entries of the share that stopped
  # answering, which fail at once while the first one is stuck (their failures unshown).
  for n in 2 3; do
    playerctl -p sequora next || fail "the player did not take Next"
    sleep 1   # threads and descriptors that must not pile up: only time shows it
  done
  [ -z "$(video_title '(good|uno|due|tre)\.avi')" ] || fail "a video window stayed on screen"
  local threads fds
  threads=$(count task) fds=$(count fd)
  echo "after three stuck entries: $threads threads, $fds descriptors"
  [ "$threads" -le $((base_threads + 1)) ] || fail "$threads threads after three stuck entries (from $base_threads)"
  [ "$fds" -le $((base_fds + 1)) ] || fail "$fds descriptors after three stuck entries (from $base_fds)"
  screenshot stalledfiles
}

end_within_2s() {
  local asked=$1
  for _ in $(seq 40); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program_pid" 2>/dev/null && { kill -9 "$program_pid"; fail "the program did not end within 2 s ($2)"; }
  echo "ended $(( $(now_ms) - asked )) ms after $2"
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

run "$1"
asked=$(now_ms); kill -TERM "$program_pid"; end_within_2s "$asked" SIGTERM

run "$1"
window=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' | head -n 1)
asked=$(now_ms); wmctrl -i -c "$(printf "0x%08x" "$window")"; end_within_2s "$asked" "closing the window"
take_down
echo "stalledfiles: ok"
