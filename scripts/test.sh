#!/usr/bin/env bash
# Builds Sequora with its tests, starts the servers the tests use (an X server with a window
# manager, a PulseAudio server with a null sink), runs every test (or those the arguments pick,
# which go to ctest) and stops the servers again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec scripts/with-servers.sh ctest --test-dir build --output-on-failure -j2 "$@"
