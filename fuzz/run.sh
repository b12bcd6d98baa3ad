#!/usr/bin/env bash
# Runs the fuzzers built in the folder given first, for the number of seconds given
# second (20 by default) each, starting from the committed seed corpus; a third argument runs
# that one fuzzer alone. New inputs go to a working corpus in that folder, and inputs that fail
# are kept there too; the committed seeds stay as they are.
set -euo pipefail
built=$1
seconds=${2:-20}
corpora=$(cd "$(dirname "$0")" && pwd)/corpus
targets=("${3:-listfile_fuzz}")
[ $# -ge 3 ] || targets=(listfile_fuzz listfile_io_fuzz entrypolicy_fuzz entrystore_fuzz)

for target in "${targets[@]}"; do
  corpus=$built/corpus/$target
  case $target in
    listfile*) seeds=$corpora/listfile ;;
    *) seeds=$corpora/${target%_fuzz} ;;
  esac
  mkdir -p "$corpus"
  echo "== $target, $seconds s"
  "$built/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$built/$target-" "$corpus" "$seeds"
done
