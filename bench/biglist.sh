#!/usr/bin/env bash
# Loading a list of a million entries through "Apri Lista" in the program's real window, under
# Xvfb, against `wc -l` on the same file in the same run. Timed from the Return that answers the
# dialog to the entries painted in the list; also the memory the list adds (resident set).
# A third of the names are plain ASCII, a third accented in UTF-8, a third in Latin-1 bytes.
# Usage: bench/biglist.sh [--quick] [build dir]   (--quick: 20,000 entries, one run)
source "$(dirname "$0")/lib.sh"
entries=1000000 runs=3
[ "$quick" = 1 ] && entries=20000 runs=1

list=$work/grande.le
awk -v n="$entries" 'BEGIN {
  for (i = 0; i < n; i++) {
    if (i % 3 == 0) printf "/home/utente/Video/vacanze/estate/clip numero %07d.avi\r\n", i
    else if (i % 3 == 1) printf "/home/utente/Video/vacanze/citt\303\240 e caff\303\250 n. %07d.avi\r\n", i
    else printf "/home/utente/Video/vacanze/citt\340 e caff\350 numero %07d.avi\r\n", i
  }
}' >"$list"
echo "list: $entries entries, $(( $(stat -c %s "$list") / 1000000 )) MB"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
resident_kib() { awk '/^VmRSS:/{print $2}' "/proc/$1/status"; }

wc_times=() app_times=() added=()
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
  app_times+=("$("$build/bench/xwatch" painted "$window" 52 28 290 40 "$entry_yellow" -- xdotool key Return)")
  sleep 1
  added+=("$(( ($(resident_kib "$app") - before) / 1024 ))")
  stop_program "$app"
done

ours=$(printf '%s\n' "${app_times[@]}" | median)
reference=$(printf '%s\n' "${wc_times[@]}" | median)
echo "answer to painted list, ms (median of $runs): sequora $ours, wc -l $reference, ratio $(ratio "$ours" "$reference")"
echo "resident memory added by the list, MB: $(printf '%s ' "${added[@]}")"
