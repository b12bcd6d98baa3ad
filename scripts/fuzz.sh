#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs the list-file fuzzer for the
# given number of seconds (20 by default), starting from the committed seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSEQUORA_FUZZ=ON -DSEQUORA_TESTS=OFF -DSEQUORA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target listfile_fuzz

# New inputs go to a working corpus in the build folder; the committed seeds stay as they are.
corpus=build-fuzz/corpus/listfile
mkdir -p "$corpus"
build-fuzz/fuzz/listfile_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix=build-fuzz/ "$corpus" fuzz/corpus/listfile
