#!/usr/bin/env bash
# Opening a clip as a person does: "Apri File Video", the file typed into the real dialog, the
# video window titled with the file's name appearing, and the path in the play list. Each key
# waits for the state it needs (the dialog active, the completion popup shown and closed), so
# the check does not depend on how fast the program answers.
source "$(dirname "$0")/lib.sh"

clip=$artifacts/Prova\ video.avi
ffmpeg -v error -y -f lavfi -i testsrc=duration=4:size=320x240:rate=25 \
  -f lavfi -i sine=frequency=440:duration=4 -c:v mpeg4 -c:a pcm_s16le -shortest "$clip"

# Waits up to the given number of tenths of a second for a command to succeed.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
is_shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# The program's open popups (the file name's completion list): unmanaged windows on the screen.
popup_shown() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    xwininfo -id "$id" | grep -q 'Override Redirect State: yes' &&
      ! xprop -id "$id" _NET_WM_WINDOW_TYPE | grep -q TOOLTIP && return 0
  done
  return 1
}

start_program "$1"
window=$(wait_window Sequora)
wait_for 50 is_active "$window" || fail "the main window did not become active"
# The media engine's library is opened with the first clip, not at start.
grep -q libmpv "/proc/$program_pid/maps" && fail "the media engine was loaded before a clip opened"
# "Apri File Video": the first button of the left panel, below the 26-pixel title strip.
xdotool mousemove --window "$window" 27 38 click 1
dialog=$(wait_window "Apri Video")
wait_for 50 is_active "$dialog" || fail "the file dialog did not become active"
xdotool type --delay 5 "$clip"

# The dialog's completion popup lists the typed file once the dialog has read the folder; a
# Return it takes may only close it. So Return is pressed once the popup has shown (if it does
# within five seconds), then again while the dialog is still there with no popup open.
wait_for 50 popup_shown || echo "no completion popup"
for returns in 1 2 3; do
  echo "Return $returns"
  xdotool key Return
  wait_for 50 eval '! popup_shown' || fail "the completion popup stayed open"
  wait_for 20 eval '! is_shown "$dialog"' && break
done
is_shown "$dialog" && fail "the file dialog did not take the file name"

video=$(wait_any_window "Prova video.avi")
echo "video window $video"
grep -q libmpv "/proc/$program_pid/maps" || fail "the clip plays, but the media engine's library is not mapped"
# The engine sizes its window to the clip once the first frame is out.
clip_sized() { read -r _ _ vw vh < <(client_geometry "$video") && [ "$vw" -eq 320 ] && [ "$vh" -eq 240 ]; }
wait_until 10 clip_sized || true
screenshot playback
read -r _ _ vw vh < <(client_geometry "$video")
[ "$vw" -eq 320 ] && [ "$vh" -eq 240 ] || fail "the video window is ${vw}x$vh"
stop_program || fail "the program did not end when asked"
echo "playback: ok"
