#!/usr/bin/env bash
# A list of ten 1 s tones played through by itself as users run the program (the engine's
# default outputs, the test run's sound server): the sink's monitor is recorded, and no change
# from one tone to the next may leave more than 0.1 s of silence; nor from one clip with a
# picture and sound to the next.
source "$(dirname "$0")/lib.sh"
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

# Plays the files as a list from the start while the sink is recorded, and holds the sound that
# reached it to at least the given seconds and every change to 0.1 s of silence. Arguments: a
# name for the recording and the files, what they are called in the messages, the least sound.
check_changes() {
  local name=$1 what=$2 least=$3 sound longest median count
  shift 3
  record_tones "$artifacts/$name.raw" start_program "$program" "$@" </dev/null
  kill -0 "$program_pid" 2>/dev/null || fail "the program died: $(tail -n 5 "$artifacts/program.log")"
  read -r sound longest median count < <(sound_summary "$artifacts/$name.raw")
  echo "sound ${sound}s of 10 $what of 1 s; silences between them: $count, longest ${longest}s, median ${median}s"
  awk -v s="$sound" -v l="$least" 'BEGIN { exit !(s >= l) }' || fail "only ${sound}s of the $what' sound reached the sink"
  awk -v g="$longest" 'BEGIN { exit !(g <= 0.1) }' || fail "a silence of ${longest}s between $what"
  stop_program || fail "the program did not end when asked"
}
program=$1

mapfile -t tones < <(make_tones gapless)
check_changes gapless tones 9.5 "${tones[@]}"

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
check_changes gapless-clips clips 9.0 "${clips[@]}"
echo "gapless: ok"
