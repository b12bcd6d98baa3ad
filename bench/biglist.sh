#!/usr/bin/env bash
# Loading list files through "Apri Lista" in the program's real window, under Xvfb, each against
# `wc -l` on the same file in the same run. Timed from the Return that answers the dialog (the
# watcher presses it itself, so that no helper's start-up counts) to the entries painted in the
# list; also the processor time the window thread spent on it until the list has settled (the
# entries' widths are measured on another thread while the first rows paint), which a loaded
# machine does not stretch as it does wall time, the processor time of all the program's threads
# together, and the memory the list adds (resident set).
# Three lists:
# - normal: a million entries, a third plain ASCII, a third accented in UTF-8, a third in
#   Latin-1 bytes;
# - one line: a single path of 10 MB;
# - LF: 100,000 paths ending in LF alone, as `find > x.le` writes them: one entry by the format;
# - the same paths ending in CR LF: a normal list of the LF list's size, whose fixed costs (the
#   dialog closing, the first paint) weigh as much.
# The awkward two are also given per byte against the normal list of the same run, and the LF
# list against the normal list of its size.
# Usage: bench/biglist.sh [--quick] [build dir]   (--quick: small lists, one run; the normal
# one still big enough, 2.4 MB, to be used where the kernel keeps it rather than read)
source "$(dirname "$0")/lib.sh"
entries=1000000 line_bytes=10000000 lf_paths=100000 runs=3
[ "$quick" = 1 ] && entries=40000 line_bytes=200000 lf_paths=2000 runs=1

normal=$work/grande.le
awk -v n="$entries" 'BEGIN {
  for (i = 0; i < n; i++) {
    if (i % 3 == 0) printf "/home/utente/Video/vacanze/estate/clip numero %07d.avi\r\n", i
    else if (i % 3 == 1) printf "/home/utente/Video/vacanze/citt\303\240 e caff\303\250 n. %07d.avi\r\n", i
    else printf "/home/utente/Video/vacanze/citt\340 e caff\350 numero %07d.avi\r\n", i
  }
}' >"$normal"
one_line=$work/una-riga.le
{ printf '/home/utente/Video/'; head -c "$line_bytes" < <(yes 'cartella con un nome lungo') | tr '\n' '/'
  printf 'clip.avi\r\n'; } >"$one_line"
lf=$work/find.le
awk -v n="$lf_paths" 'BEGIN { for (i = 0; i < n; i++) printf "/home/utente/Video/vacanze/estate/clip numero %07d.avi\n", i }' >"$lf"
lf_sized=$work/stessa-misura.le
awk -v n="$lf_paths" 'BEGIN { for (i = 0; i < n; i++) printf "/home/utente/Video/vacanze/estate/clip numero %07d.avi\r\n", i }' >"$lf_sized"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
resident_kib() { awk '/^VmRSS:/{print $2}' "/proc/$1/status"; }
megabytes() { awk -v b="$(stat -c %s "$1")" 'BEGIN{printf "%.1f", b / 1e6}'; }

# Processor time of a thread so far, in ns (the scheduler's own count: it does not grow while
# the thread waits for a core, so it holds on a loaded machine where wall time does not).
thread_ns() { read -r ns _ <"/proc/$1/task/$2/schedstat"; echo "$ns"; }

# Loads the list `runs` times; prints "ours reference added window-thread-cpu all-threads-cpu"
# (medians, ms ms MB ms ms).
measure() {
  local list=$1 wc_times=() app_times=() added=() cpu=() all=() run app window before dialog start cpu_before ticks_before
  local hz
  hz=$(getconf CLK_TCK)
  for run in $(seq "$runs"); do
    cat "$list" >/dev/null   # the file in the page cache for both
    start=$(date +%s%N)
    wc -l "$list" >/dev/null
    wc_times+=("$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN{printf "%.1f", (b - a) / 1e6}')")

    read -r _ app < <(start_shown "Sequora" 100 60 "$list_blue" -- "$build/sequora")
    window=$(xdotool search --all --onlyvisible --pid "$app" --name '^Sequora$' | head -n 1)
    before=$(resident_kib "$app")
    xdotool mousemove --window "$window" 27 110 click 1            # "Apri Lista Esecuzione"
    dialog=""
    for _ in $(seq 100); do
      dialog=$(xdotool search --all --onlyvisible --pid "$app" --name '^Apri Lista$' | head -n 1) && [ -n "$dialog" ] && break
      sleep 0.1
    done
    [ -n "$dialog" ] || { echo "the dialog did not open" >&2; exit 1; }
    sleep 0.5
    xdotool type --delay 2 "$list"
    sleep 0.3
    # The first rows of the list, until an entry's yellow text is on the screen.
    cpu_before=$(thread_ns "$app" "$app")
    ticks_before=$(cpu_ticks "$app")   # all threads, ended ones included
    # The Return; the dialog's list of completions, when it has just opened, can take it instead
    # of the dialog, and then nothing is painted.
    app_times+=("$("$build/bench/xwatch" answered ff0d "$window" 52 28 290 40 "$entry_yellow")") ||
      { echo "the list was not painted after the Return: $list" >&2; exit 1; }
    sleep 1
    cpu+=("$(awk -v a="$cpu_before" -v b="$(thread_ns "$app" "$app")" 'BEGIN{printf "%.1f", (b - a) / 1e6}')")
    all+=("$(( ($(cpu_ticks "$app") - ticks_before) * 1000 / hz ))")
    added+=("$(( ($(resident_kib "$app") - before) / 1024 ))")
    stop_program "$app"
  done
  echo "$(printf '%s\n' "${app_times[@]}" | median) $(printf '%s\n' "${wc_times[@]}" | median) $(printf '%s\n' "${added[@]}" | median) $(printf '%s\n' "${cpu[@]}" | median) $(printf '%s\n' "${all[@]}" | median)"
}

read -r normal_ms normal_wc normal_mb normal_cpu normal_all < <(measure "$normal")
read -r line_ms line_wc line_mb line_cpu line_all < <(measure "$one_line")
read -r lf_ms lf_wc lf_mb lf_cpu lf_all < <(measure "$lf")
read -r sized_ms sized_wc sized_mb sized_cpu sized_all < <(measure "$lf_sized")

per_mb() { awk -v ms="$1" -v b="$(stat -c %s "$2")" 'BEGIN{printf "%.1f", ms / (b / 1e6)}'; }
report() {
  local name=$1 list=$2 ms=$3 wc=$4 mb=$5 cpu=$6 all=$7
  echo "$name: $(megabytes "$list") MB; answer to painted list, ms (median of $runs): sequora $ms, wc -l $wc, ratio $(ratio "$ms" "$wc"); $(per_mb "$ms" "$list") ms per MB; processor time, window thread $cpu ms, all threads $all ms; resident memory added $mb MB"
}
report "normal list, $entries entries" "$normal" "$normal_ms" "$normal_wc" "$normal_mb" "$normal_cpu" "$normal_all"
report "one line" "$one_line" "$line_ms" "$line_wc" "$line_mb" "$line_cpu" "$line_all"
report "LF list, $lf_paths paths" "$lf" "$lf_ms" "$lf_wc" "$lf_mb" "$lf_cpu" "$lf_all"
report "normal list of the LF list's size, $lf_paths entries" "$lf_sized" "$sized_ms" "$sized_wc" "$sized_mb" "$sized_cpu" "$sized_all"
normal_per_mb=$(per_mb "$normal_ms" "$normal")
echo "per byte against the normal list: one line $(ratio "$(per_mb "$line_ms" "$one_line")" "$normal_per_mb"), LF list $(ratio "$(per_mb "$lf_ms" "$lf")" "$normal_per_mb")"
echo "LF list against the normal list of its size: $(ratio "$lf_ms" "$sized_ms")"
