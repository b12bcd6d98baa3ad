#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each list-file fuzzer for the
# given number of seconds (20 by default), starting from the committed seed corpus:
# listfile_fuzz (the line splitter), listfile_io_fuzz (the reader and writer on real files),
# entrypolicy_fuzz (paths and file URIs from outside) and entrystore_fuzz (the entry store).
# A second argument runs that one fuzzer alone.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
targets=("${2:-listfile_fuzz}")
[ $# -ge 2 ] || targets=(listfile_fuzz listfile_io_fuzz entrypolicy_fuzz entrystore_fuzz)
scripts/deps.sh build test
# A build-fuzz/ configured from the whole program (as it once was) is configured again from the
# fuzz project; its working corpus stays.
if [ -f build-fuzz/CMakeCache.txt ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD/fuzz" build-fuzz/CMakeCache.txt; then
  rm -rf build-fuzz/CMakeCache.txt build-fuzz/CMakeFiles
fi
CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
fuzz/run.sh build-fuzz "$seconds" ${2:+"$2"}
