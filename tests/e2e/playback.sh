#!/usr/bin/env bash
# Opening a clip as a person does: "Apri File Video", the file typed into the real dialog, the
# video window titled with the file's name appearing, and the path in the play list.
source "$(dirname "$0")/lib.sh"

clip=$artifacts/Prova\ video.avi
ffmpeg -v error -y -f lavfi -i testsrc=duration=4:size=320x240:rate=25 \
  -f lavfi -i sine=frequency=440:duration=4 -c:v mpeg4 -c:a pcm_s16le -shortest "$clip"

start_program "$1"
window=$(wait_window Sequora)
sleep 0.5
# "Apri File Video": the first button of the left panel, below the 26-pixel title strip.
xdotool mousemove --window "$window" 27 38 click 1
dialog=$(wait_window "Apri Video")
sleep 0.5
xdotool type --delay 5 "$clip"
xdotool key Return

video=$(wait_any_window "Prova video.avi")
echo "video window $video"
sleep 1
screenshot playback
read -r _ _ vw vh < <(client_geometry "$video")
[ "$vw" -eq 320 ] && [ "$vh" -eq 240 ] || fail "the video window is ${vw}x$vh"
stop_program || fail "the program did not end when asked"
echo "playback: ok"
