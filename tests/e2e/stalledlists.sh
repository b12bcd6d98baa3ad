#!/usr/bin/env bash
# List files and file dialogs that could hold the window, in the user's configuration:
# - a list on a share that stopped answering (a file system whose reads never return), by
#   "Apri Lista", a second launch and the media controls' OpenUri: the window answers a media
#   control's property read within 2 s while the load waits and after it; the load fails in the
#   error box at the deadline (10 s once, through "Apri Lista"; 3 s for the other ways, set by
#   SEQUORA_LIST_TIMEOUT_MS), and SIGTERM then ends the program with status 0 within 2 s;
# - "Apri Lista" pointed at /proc/ and at a folder holding links to a stalled file and to
#   /proc/kmsg: the window and the dialog go on answering;
# - a 2 GB sparse list (all zero bytes, one empty entry) adds at most 50 MB to the program;
# - saving over a list in a folder where no new file can be made, on a disk without the room
#   for the new list: "I/O error 28", and the old list is there byte for byte;
# - no dialog writes under the user's configuration folder.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
stall_fs=$(dirname "$2")/stall_fs
[ -x "$stall_fs" ] || { echo "SKIP: stall_fs was not built (libfuse3-dev is missing)"; exit 77; }
[ -w /dev/fuse ] && [ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting the stalling file system and a small disk needs root"; exit 77; }

work=$artifacts/stalledlists
mount=$work/share
small=$work/small
mkdir -p "$mount" "$small"
home=$(mktemp -d "$work/home.XXXXXX")
export HOME=$home XDG_CONFIG_HOME=$home/.config
fusermount3 -u -z "$mount" 2>/dev/null || true
umount -l "$small" 2>/dev/null || true
# The "half" list: its first half reads, then the share stops answering.
half_source=$work/half-source.le
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "/srv/video/clip %04d.avi\r\n", i }' >"$half_source"
STALL_SOURCE=$half_source "$stall_fs" "$mount" -f &
fs_pid=$!
take_down() {
  kill -9 "$fs_pid" 2>/dev/null || true
  fusermount3 -u -z "$mount" 2>/dev/null || true
  umount -l "$small" 2>/dev/null || true
  rm -rf "$home" "$work/sparse.le" "$work/links"
}
trap 'stop_program; take_down' EXIT
wait_until 5 grep -q " $mount " /proc/mounts || fail "the stalling file system did not mount"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# A media control's property read, answered within 2 s.
answers() {
  local start
  start=$(now_ms)
  gdbus call --session --timeout 2 --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus >/dev/null ||
    fail "the window did not answer a property read within 2 s ($1)"
  echo "property read answered in $(( $(now_ms) - start )) ms ($1)"
}
start_window() {
  start_program "$@" </dev/null
  trap 'stop_program; take_down' EXIT
  window=$(wait_window Sequora)
  wait_settled "$window"
  wait_until 10 gdbus call --session --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 \
    --method org.freedesktop.DBus.Peer.Ping >/dev/null || fail "no media controls"
}
# Waits for the error box of a stalled load and closes it; prints when it came, in ms since $1.
error_box_after() {
  local since=$1 box
  box=$(wait_error_box "the stalled list")
  echo $(( $(now_ms) - since ))
  xdotool windowactivate --sync "$box" key Return
  for _ in $(seq 50); do [ -z "$(error_boxes)" ] && break; sleep 0.1; done
  [ -z "$(error_boxes)" ] || fail "the error box did not close"
}
end_by_sigterm() {
  local asked status=0
  asked=$(now_ms)
  kill -TERM "$program_pid"
  for _ in $(seq 40); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$program_pid" 2>/dev/null && { kill -9 "$program_pid"; fail "SIGTERM did not end the program within 2 s ($1)"; }
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status on SIGTERM ($1)"
  echo "SIGTERM ended the program in $(( $(now_ms) - asked )) ms, status 0 ($1)"
}
open_dialog() {
  xdotool mousemove --window "$window" 27 "$1" click 1
  dialog=$(wait_window "$2")
  wait_settled "$dialog"
  wait_focused "$dialog"
}

# "Apri Lista" on the share, with the open's own deadline of 10 s.
start_window "$program"
open_dialog 110 "Apri Lista"
xdotool type --delay 2 "$mount/lista.le"
sleep 0.3
asked=$(now_ms)
xdotool key Return
sleep 1
answers "while Apri Lista waits for the share"
came=$(error_box_after "$asked")
echo "Apri Lista: the error box came $came ms after the Return"
[ "$came" -ge 9500 ] && [ "$came" -le 13000 ] || fail "the error box came $came ms after the Return, not at the 10 s deadline"
answers "after the failed Apri Lista"
end_by_sigterm "after Apri Lista"

# A second launch and OpenUri, with a deadline of 3 s; the half list keeps its first entries.
export SEQUORA_LIST_TIMEOUT_MS=3000
start_window "$program"
asked=$(now_ms)
# The later launch ends once the running player has taken its files, after their error box.
"$program" "$mount/half.le" </dev/null >"$artifacts/stalledlists-second.log" 2>&1 &
answers "while the handed-over list waits"
came=$(error_box_after "$asked")
echo "second launch: the error box came $came ms after the hand-over"
[ "$came" -ge 2500 ] || fail "the error box came $came ms after the hand-over, before the deadline"
answers "after the failed hand-over"
asked=$(now_ms)
# OpenUri is answered once its request has run: with the error, after the error box.
gdbus call --session --dest org.mpris.MediaPlayer2.sequora --object-path /org/mpris/MediaPlayer2 \
  --method org.mpris.MediaPlayer2.Player.OpenUri "file://$mount/altra.le" >/dev/null 2>&1 &
answers "while OpenUri's list waits"
came=$(error_box_after "$asked")
echo "OpenUri: the error box came $came ms after the call"
[ "$came" -ge 2500 ] || fail "the error box came $came ms after OpenUri, before the deadline"
# The entries read before the share stopped stay: saved, they are the half list's first ones.
open_dialog 134 "Salva"
xdotool type --delay 2 "$work/kept"
xdotool key Return
wait_until 10 test -s "$work/kept.le" || fail "the list was not saved"
wait_until 10 window_gone "Salva" || fail "the save dialog did not close"
kept=$(grep -c . "$work/kept.le")
echo "the half list left $kept entries"
[ "$kept" -gt 0 ] && [ "$kept" -lt 2000 ] || fail "$kept entries kept from the half list"
head -c "$(stat -c %s "$work/kept.le")" "$half_source" | cmp - "$work/kept.le" || fail "the entries kept are not the half list's first ones"

# The dialog pointed at /proc/ and at links to a stalled file and to /proc/kmsg: it answers
# (Escape closes it) and so does the window behind it.
mkdir -p "$work/links"
ln -sfn "$mount/fermo.le" "$work/links/fermo.le"
ln -sfn /proc/kmsg "$work/links/kmsg"
for folder in /proc/ "$work/links/" "$mount/"; do
  open_dialog 110 "Apri Lista"
  xdotool type --delay 2 "$folder"
  xdotool key Return
  sleep 1.5   # the dialog lists the folder and gathers what it shows of its files
  answers "Apri Lista showing $folder"
  xdotool key Escape
  wait_until 2 window_gone "Apri Lista" || fail "the dialog showing $folder did not close on Escape within 2 s"
done
end_by_sigterm "after the dialogs"
unset SEQUORA_LIST_TIMEOUT_MS

# A 2 GB sparse list: one empty entry, at most 50 MB more. The later launch that hands it over
# ends once the running player has taken it, so its end is the end of the load.
truncate -s 2G "$work/sparse.le"
start_window "$program"
before=$(awk '/^VmRSS:/{print $2}' "/proc/$program_pid/status")
start=$(now_ms)
"$program" "$work/sparse.le" </dev/null >/dev/null 2>&1 &
handing=$!
answers "loading the sparse list"
wait_until 60 bash -c "! kill -0 $handing 2>/dev/null" || fail "the sparse list was not taken within 60 s"
loaded=$(( $(now_ms) - start ))
answers "after the sparse list"
peak=$(awk '/^VmHWM:/{print $2}' "/proc/$program_pid/status")
start=$(now_ms)
wc -l "$work/sparse.le" >/dev/null
echo "sparse list: taken in $loaded ms (wc -l $(( $(now_ms) - start )) ms); peak $((peak / 1024)) MB, $(( (peak - before) / 1024 )) MB above the window before it"
[ $((peak - before)) -le $((50 * 1024)) ] || fail "the sparse list took $(( (peak - before) / 1024 )) MB"
end_by_sigterm "after the sparse list"

# A full disk: a 1 MB file system, a list of 600 kB in a folder where no new file can be made
# (mode 0555, and the program without the privilege that passes over it); the new list of
# 1.4 MB does not fit.
mount -t tmpfs -o size=1m sequora-small "$small" || fail "the small disk did not mount"
mkdir "$small/fissa"
awk 'BEGIN { for (i = 0; i < 10000; i++) printf "/srv/vecchia/clip %05d.avi\r\n", i }' | head -c 600000 >"$small/fissa/lista.le"
cp "$small/fissa/lista.le" "$work/old.le"
chmod 0666 "$small/fissa/lista.le"
chmod 0555 "$small/fissa"
awk 'BEGIN { for (i = 0; i < 40000; i++) printf "/srv/nuova/clip numero %05d.avi\r\n", i }' >"$work/big.le"
start_window setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- "$program" "$work/big.le"
open_dialog 134 "Salva"
xdotool type --delay 2 "$small/fissa/lista.le"
xdotool key Return
wait_error_box "the full disk" >/dev/null
cmp "$work/old.le" "$small/fissa/lista.le" || fail "the old list was changed by the save that failed"
[ "$(ls "$small/fissa")" = lista.le ] || fail "the save left files behind: $(ls "$small/fissa")"
echo "full disk: the save failed and the old list is whole"
end_by_sigterm "after the full disk"

# The dialogs opened and answered above wrote no settings of their own under the user's
# folder (Qt's are QtProject.conf).
written=$(find "$home" -iname '*qtproject*' || true)
[ -z "$written" ] || fail "the dialogs wrote under the user's folder: $written"
take_down
echo "stalledlists: ok"
