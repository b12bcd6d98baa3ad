#!/usr/bin/env bash
# A list of ten 1 s tones played through by itself as users run the program (the engine's
# default outputs, the test run's sound server): the sink's monitor is recorded, and no change
# from one tone to the next may leave more than 0.1 s of silence.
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
echo "gapless: ok"
