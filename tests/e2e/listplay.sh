#!/usr/bin/env bash
# A list played through by itself as users run the program: the engine's default outputs,
# standard input from /dev/null, the test run's X server, window manager and sound server.
# Twenty short clips handed over on the command line play one after the other, each shown in
# the video window and heard on the sink, and the program is alive at the end with its
# descriptor 0 as it was.
source "$(dirname "$0")/lib.sh"
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

clips=()
for i in $(seq -w 1 20); do
  clip=$artifacts/list-$i.avi
  [ -s "$clip" ] || ffmpeg -v error -y -f lavfi -i testsrc=duration=1:size=160x120:rate=25 \
    -f lavfi -i "sine=frequency=$((300 + 10#$i * 20)):duration=1" -c:v mpeg4 -c:a pcm_s16le \
    -shortest "$clip"
  clips+=("$clip")
done

start_recording "$artifacts/listplay.raw"
start_program "$1" "${clips[@]}" </dev/null
fd0=$(readlink "/proc/$program_pid/fd/0")

seen=() last=""
deadline=$((SECONDS + 120))
while [ "$last" != "list-20.avi" ]; do
  [ $SECONDS -lt $deadline ] || fail "the list stopped after: ${seen[*]}"
  kill -0 "$program_pid" 2>/dev/null || fail "the program died after: ${seen[*]}: $(tail -n 5 "$artifacts/program.log")"
  title=$(video_title 'list-[0-9]+\.avi')
  if [ -n "$title" ] && [ "$title" != "$last" ]; then seen+=("$title") last=$title; fi
  sleep 0.05
done
# The last clip's second of sound plays out into the recording: the engine keeps the sink when
# the list is over, so nothing marks the sound's end, and the time passes on purpose.
sleep 2
stop_recording

expected=()
for clip in "${clips[@]}"; do expected+=("$(basename "$clip")"); done
[ "${seen[*]}" = "${expected[*]}" ] || fail "clips shown: ${seen[*]}"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the last clip"
[ "$(readlink "/proc/$program_pid/fd/0")" = "$fd0" ] || fail "descriptor 0 changed from $fd0"
read -r sound gap _ < <(sound_summary "$artifacts/listplay.raw")
echo "sound ${sound}s of 20 clips of 1 s, longest gap ${gap}s"
awk -v s="$sound" 'BEGIN { exit !(s >= 16) }' || fail "only ${sound}s of sound reached the sink"
awk -v g="$gap" 'BEGIN { exit !(g <= 0.5) }' || fail "a gap of ${gap}s between clips"
! grep -q "XIO\|X11 connection broke" "$artifacts/program.log" || fail "lost the X connection"
stop_program || fail "the program did not end when asked"
echo "listplay: ok"
