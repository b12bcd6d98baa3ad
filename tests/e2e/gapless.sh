#!/usr/bin/env bash
# A list of ten 1 s tones played through by itself as users run the program (the engine's
# default outputs, the test run's sound server): the sink's monitor is recorded, and no change
# from one tone to the next may leave more than 0.1 s of silence; nor from one clip with a
# picture and sound to the next.
source "$(dirname "$0")/lib.sh"
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

mapfile -t tones < <(make_tones gapless)
record_tones "$artifacts/gapless.raw" start_program "$1" "${tones[@]}" </dev/null
kill -0 "$program_pid" 2>/dev/null || fail "the program died: $(tail -n 5 "$artifacts/program.log")"

read -r sound longest median count < <(sound_summary "$artifacts/gapless.raw")
echo "sound ${sound}s of 10 tones of 1 s; silences between tones: $count, longest ${longest}s, median ${median}s"
awk -v s="$sound" 'BEGIN { exit !(s >= 9.5) }' || fail "only ${sound}s of sound reached the sink"
awk -v g="$longest" 'BEGIN { exit !(g <= 0.1) }' || fail "a silence of ${longest}s between tones"
stop_program || fail "the program did not end when asked"

# The same over ten clips of 1 s with a picture and sound: the change to the next clip's
# picture holds its sound back no more than that either.
clips=()
for i in $(seq -w 1 10); do
  clip=$artifacts/gapless-clip-$i.avi
  [ -s "$clip" ] || ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=25:duration=1" \
    -f lavfi -i "sine=frequency=$((300 + 10#$i * 40)):duration=1:sample_rate=48000" \
    -ac 2 -c:v mpeg4 -c:a pcm_s16le -shortest "$clip"
  clips+=("$clip")
done
record_tones "$artifacts/gapless-clips.raw" start_program "$1" "${clips[@]}" </dev/null
kill -0 "$program_pid" 2>/dev/null || fail "the program died: $(tail -n 5 "$artifacts/program.log")"
read -r sound longest median count < <(sound_summary "$artifacts/gapless-clips.raw")
echo "sound ${sound}s of 10 clips of 1 s; silences between clips: $count, longest ${longest}s, median ${median}s"
awk -v s="$sound" 'BEGIN { exit !(s >= 9.0) }' || fail "only ${sound}s of the clips' sound reached the sink"
awk -v g="$longest" 'BEGIN { exit !(g <= 0.1) }' || fail "a silence of ${longest}s between clips"
stop_program || fail "the program did not end when asked"
echo "gapless: ok"
