#!/usr/bin/env bash
# Runs a command with the servers Sequora's tests and benchmarks use, and stops them after:
# an X server with a window manager, and a PulseAudio server with a null sink as its default
# sink, reached through ALSA's pulse plugin. Exits with the command's status.
set -euo pipefail

work=$(mktemp -d /tmp/sequora-servers.XXXXXX)
pids=()
stop_servers() {
  # The sound server of the moment: a check may have started another one.
  [ -s "$work/sound/pid" ] && kill "$(cat "$work/sound/pid")" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_servers EXIT

# X server and window manager for the whole-program checks.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

# A sound server of the run's own. ALSA reads its system configuration and then ours, which
# makes the pulse plugin the default PCM and control device; the user's own ALSA files are
# left alone.
export XDG_RUNTIME_DIR=$work/runtime SEQUORA_SOUND_DIR=$work/sound
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
"$(dirname "$0")/sound-server.sh"
cat >"$work/asoundrc" <<ALSA
pcm.!default { type pulse }
ctl.!default { type pulse }
ALSA
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/asoundrc

set +e
"$@"
status=$?
exit "$status"
