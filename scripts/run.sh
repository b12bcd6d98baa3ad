#!/usr/bin/env bash
# Builds Sequora and starts it, handing on any files named on the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
# Under a Wayland session the program itself runs through XWayland when it is there, unless
# QT_QPA_PLATFORM says otherwise.
exec build/sequora "$@"
