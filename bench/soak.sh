#!/usr/bin/env bash
# A long list played through by itself, as users run the program (the engine's default
# outputs, standard input from /dev/null), side by side with the mpv command line:
#   - time per advance, resident memory and open descriptors, the first 50 advances against
#     the last 50;
#   - the silence between one clip's last sound and the next one's first, against mpv playing
#     the same clips as one list: the median and longest silence and how many changes had one,
#     over the clips and over a list of ten 1 s tones.
# With --failing, a list of 100 entries in which every second one fails (a missing file, or a
# file the engine does not recognise) is walked through with the media controls' "successivo";
# it prints the resident memory at entries 1, 50 and 100 (SOAK_TRACE=1: every 10 entries).
# Usage: bench/soak.sh [--quick] [--failing] [build dir]   (run scripts/build.sh first). Starts
# its own X server, window manager and sound server unless DISPLAY is already set.
set -euo pipefail
quick=false failing=false
[ "${1:-}" = "--quick" ] && { quick=true; shift; }
[ "${1:-}" = "--failing" ] && { failing=true; shift; }
build=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
options=""
$quick && options="--quick"
$failing && options="$options --failing"
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../scripts/with-servers.sh" "$0" $options "$build"
fi
if $failing && [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- "$0" $options "$build"
fi
source "$here/../tests/e2e/lib.sh"
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

if $failing; then
  entries=100
  $quick && entries=10
  good=$artifacts/soak-good.avi
  [ -s "$good" ] || ffmpeg -v error -y -f lavfi -i "testsrc=duration=0.5:size=320x240:rate=25" \
    -f lavfi -i "sine=duration=0.5" -c:v mpeg4 -c:a pcm_s16le -shortest "$good"
  printf 'not a clip\n' >"$artifacts/soak-broken.avi"
  list=()
  for n in $(seq 1 $entries); do
    if [ $((n % 2)) -eq 1 ]; then list+=("$good")
    elif [ $((n % 4)) -eq 0 ]; then list+=("$artifacts/soak-missing-$n.avi")
    else list+=("$artifacts/soak-broken.avi"); fi
  done
  start_program "$build/sequora" "${list[@]}" </dev/null
  wait_window Sequora >/dev/null
  sleep 1
  rss() { awk '/VmRSS/{print $2}' "/proc/$program_pid/status"; }
  at1=$(rss)
  for n in $(seq 2 $entries); do
    playerctl -p sequora next || { echo "the player did not take Next at entry $n" >&2; exit 1; }
    sleep 0.3
    [ "$n" -eq $((entries / 2)) ] && at50=$(rss)
    [ -n "${SOAK_TRACE:-}" ] && [ $((n % 10)) -eq 0 ] && echo "entry $n: $(rss) kB"
  done
  sleep 1
  at100=$(rss)
  echo "entries: $entries, every second one failing"
  echo "resident memory: at entry 1 $at1 kB, at entry $((entries / 2)) $at50 kB, at entry $entries $at100 kB"
  echo "open descriptors at the end: $(ls "/proc/$program_pid/fd" | wc -l), threads: $(ls "/proc/$program_pid/task" | wc -l)"
  stop_program
  exit 0
fi

advances=300 clip_seconds=0.5 distinct=10
$quick && advances=6
clips=()
for i in $(seq 0 $((distinct - 1))); do
  clip=$artifacts/soak-$i.avi
  [ -s "$clip" ] || ffmpeg -v error -y -f lavfi -i "testsrc=duration=$clip_seconds:size=320x240:rate=25" \
    -f lavfi -i "sine=frequency=$((400 + i * 30)):duration=$clip_seconds" -c:v mpeg4 -c:a pcm_s16le \
    -shortest "$clip"
done
list=()
for n in $(seq 0 "$advances"); do list+=("$artifacts/soak-$((n % distinct)).avi"); done

# One line per advance: seconds since the start, resident kB, open descriptors.
samples=$artifacts/soak-samples.txt
: >"$samples"
start_recording "$artifacts/soak-ours.raw"
start_program "$build/sequora" "${list[@]}" </dev/null
last="" shown=0 t0=$(date +%s.%N)
deadline=$((SECONDS + 60 + advances * 4))
while [ "$shown" -le "$advances" ]; do
  [ $SECONDS -lt $deadline ] || { echo "the list stopped after $shown clips" >&2; exit 1; }
  kill -0 "$program_pid" 2>/dev/null || { echo "the program died after $shown clips" >&2; exit 1; }
  title=$(video_title 'soak-[0-9]+\.avi')
  if [ -n "$title" ] && [ "$title" != "$last" ]; then
    shown=$((shown + 1)) last=$title
    echo "$(date +%s.%N) $(awk '/VmRSS/{print $2}' "/proc/$program_pid/status") $(ls "/proc/$program_pid/fd" | wc -l)" >>"$samples"
  fi
  sleep 0.02
done
sleep $clip_seconds; sleep 1
stop_recording
stop_program

# mpv on the same list; its gaps come from the sink alone.
mpv_list=("${list[@]:0:$((advances < 30 ? advances + 1 : 31))}")
start_recording "$artifacts/soak-mpv.raw"
mpv --no-config --really-quiet "${mpv_list[@]}" </dev/null >/dev/null 2>&1
sleep 1
stop_recording

span() {
  awk -v from="$1" -v to="$2" 'NR > 1 && NR - 1 >= from && NR - 1 <= to { printf "%.3f\n", $1 - p } { p = $1 }' "$samples" |
    sort -n | awk '{ s[NR] = $1 } END { printf "%.3f", s[int((NR + 1) / 2)] }'
}
column() { awk -v row="$1" -v col="$2" 'NR == row { print $col }' "$samples"; }
first=$((advances < 100 ? advances / 2 : 50))
rows=$(wc -l <"$samples")
echo "advances: $advances, clips of ${clip_seconds}s"
echo "time per advance (median, clip length included): first $first $(span 1 "$first") s, last $first $(span $((advances - first + 1)) "$advances") s"
echo "resident memory: after the first clip $(column 1 2) kB, after advance $first $(column $((first + 1)) 2) kB, at the end $(column "$rows" 2) kB"
echo "open descriptors: after the first clip $(column 1 3), after advance $first $(column $((first + 1)) 3), at the end $(column "$rows" 3)"
read -r our_sound our_gap our_median our_count < <(sound_summary "$artifacts/soak-ours.raw")
read -r mpv_sound mpv_gap mpv_median mpv_count < <(sound_summary "$artifacts/soak-mpv.raw")
echo "silence between clips, median / longest / changes with one: ours $our_median / $our_gap s / $our_count of $advances, mpv $mpv_median / $mpv_gap s / $mpv_count of $((${#mpv_list[@]} - 1))"
echo "sound heard: ours $our_sound s of $(awk -v a="$advances" -v c="$clip_seconds" 'BEGIN{print (a + 1) * c}') s, mpv $mpv_sound s of $(awk -v a="${#mpv_list[@]}" -v c="$clip_seconds" 'BEGIN{print a * c}') s"

# Ten tones of 1 s, ours and mpv's in turn; a silence counts from 20 ms.
mapfile -t tones < <(make_tones soak-tone)
record_tones "$artifacts/soak-tones-ours.raw" start_program "$build/sequora" "${tones[@]}" </dev/null
stop_program
start_mpv() { mpv --no-config --really-quiet "${tones[@]}" </dev/null >/dev/null 2>&1 & mpv_pid=$!; }
record_tones "$artifacts/soak-tones-mpv.raw" start_mpv
wait "$mpv_pid" || true
read -r our_sound our_gap our_median our_count < <(sound_summary "$artifacts/soak-tones-ours.raw")
read -r mpv_sound mpv_gap mpv_median mpv_count < <(sound_summary "$artifacts/soak-tones-mpv.raw")
echo "silence between 10 tones of 1 s, median / longest / changes with one: ours $our_median / $our_gap s / $our_count of 9, mpv $mpv_median / $mpv_gap s / $mpv_count of 9"
echo "sound heard of the tones: ours $our_sound s, mpv $mpv_sound s of 10 s"
