#!/usr/bin/env bash
# Builds Sequora and starts it, handing on any files named on the command line. Only what
# running and building the program need is installed, and only the program is built: the
# tests, benchmarks and fuzzers are left out of build/ (scripts/build.sh and scripts/test.sh
# take them in again; the program's own objects are shared).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSEQUORA_TESTS=OFF -DSEQUORA_BENCH=OFF -DSEQUORA_FUZZERS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target sequora
# Under a Wayland session the program itself runs through XWayland when it is there, unless
# QT_QPA_PLATFORM says otherwise.
exec build/sequora "$@"
