#!/usr/bin/env bash
# Runs a command with the servers Sequora's tests use (scripts/servers.sh: an X server with a
# window manager, and a PulseAudio server with a null sink as its default sink, reached through
# ALSA's pulse plugin), and stops them after. Exits with the command's status.
set -euo pipefail
source "$(dirname "$0")/servers.sh"
trap stop_servers EXIT
start_servers

set +e
"$@"
status=$?
exit "$status"
