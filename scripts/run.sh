#!/usr/bin/env bash
# Builds Sequora and starts it, handing on any files named on the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
# The compact strip places itself on the screen, which Wayland does not allow a window to do:
# run on X11 (XWayland) when the session has it.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi
exec build/sequora "$@"
