#!/usr/bin/env bash
# The main window's keys as a person presses them: the command keys bring up their dialogs or
# close the program, and the media keys drive playback (read back through the desktop's media
# controls, on a session bus of the test's own).
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
command -v playerctl >/dev/null || fail "playerctl is missing (scripts/deps.sh installs it)"

clip=$artifacts/Tasti.avi
ffmpeg -v error -y -f lavfi -i testsrc=duration=30:size=160x120:rate=25 \
  -f lavfi -i sine=frequency=440:duration=30 -c:v mpeg4 -c:a pcm_s16le -shortest "$clip"

# A key pressed while the main window has the focus.
press() {
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key "$1"
}
# The dialog a key brought up, then closed again.
dialog() {
  local id
  press "$1"
  id=$(wait_window "$2")
  wait_settled "$id"
  wait_focused "$id"
  xdotool key Escape
  wait_until 10 window_gone "$2" || fail "Escape did not close the $2 dialog"
}

start_program "$1" "$clip"
window=$(wait_window Sequora)
expect_status Playing
press XF86AudioPlay
expect_status Paused
press XF86AudioPause
expect_status Playing
press XF86AudioStop
expect_status Stopped
press XF86AudioPlay
expect_status Playing

dialog ctrl+o "Apri Video"
dialog ctrl+shift+o "Apri Video"
dialog ctrl+l "Apri Lista"
dialog ctrl+s "Salva"
press ctrl+q
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
program_pid=""
echo "keys: ok"
