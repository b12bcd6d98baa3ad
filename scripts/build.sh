#!/usr/bin/env bash
# Installs what is missing, then configures and builds Sequora with its tests, benchmarks and
# fuzzers into build/. Arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSEQUORA_TESTS=ON -DSEQUORA_BENCH=ON -DSEQUORA_FUZZERS=ON "$@" >/dev/null
cmake --build build -j"$(nproc)"
