#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each list-file fuzzer for the
# given number of seconds (20 by default), starting from the committed seed corpus:
# listfile_fuzz (the line splitter) and listfile_io_fuzz (the reader and writer on real files).
# A second argument runs that one fuzzer alone.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
targets=("${2:-listfile_fuzz}")
[ $# -ge 2 ] || targets=(listfile_fuzz listfile_io_fuzz)
scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSEQUORA_FUZZ=ON -DSEQUORA_TESTS=OFF -DSEQUORA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

# New inputs go to a working corpus in the build folder; the committed seeds stay as they are.
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target, $seconds s"
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix=build-fuzz/"$target"- "$corpus" fuzz/corpus/listfile
done
