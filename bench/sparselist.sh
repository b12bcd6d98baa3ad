#!/usr/bin/env bash
# A sparse list file (all zero bytes: one empty entry) handed to the running player by a later
# launch, which ends once the player has taken it: the time to that end against `wc -l` on the
# same file in the same run, and the memory the load adds at its peak (the program's high-water
# mark against its resident set before). The list's bytes are read in bounded blocks and a
# line's bytes after its zero byte are never kept, so the memory stays flat whatever the size.
# Usage: bench/sparselist.sh [--quick] [build dir]   (--quick: 256 MB, one run; else 2 GB, three)
source "$(dirname "$0")/lib.sh"
size=2G runs=3
[ "$quick" = 1 ] && size=256M runs=1
list=$work/rada.le
truncate -s "$size" "$list"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
kib() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

taken=() counted=() added=()
for run in $(seq "$runs"); do
  read -r _ app < <(start_shown "Sequora" 100 60 "$list_blue" -- "$build/sequora")
  before=$(kib "$app" VmRSS)
  start=$(now_ms)
  "$build/sequora" "$list" </dev/null >/dev/null 2>&1
  taken+=("$(( $(now_ms) - start ))")
  added+=("$(( ($(kib "$app" VmHWM) - before) / 1024 ))")
  start=$(now_ms)
  wc -l "$list" >/dev/null
  counted+=("$(( $(now_ms) - start ))")
  stop_program "$app"
done
ms=$(printf '%s\n' "${taken[@]}" | median)
wc_ms=$(printf '%s\n' "${counted[@]}" | median)
echo "sparse list, $size: taken in $ms ms, wc -l $wc_ms ms (median of $runs), ratio $(ratio "$ms" "$wc_ms"); peak memory added $(printf '%s\n' "${added[@]}" | median) MB"
