#!/usr/bin/env bash
# Starts the test run's sound server in the background and returns once it answers: PulseAudio
# on the runtime folder in XDG_RUNTIME_DIR, with a null sink as its default sink. Its files go in
# SEQUORA_SOUND_DIR: the PID (to stop it, or to kill it and start another on the same folder),
# its log and its home. scripts/test.sh calls it; so does a check that restarts the server.
set -euo pipefail
: "${XDG_RUNTIME_DIR:?}" "${SEQUORA_SOUND_DIR:?}"
mkdir -p "$SEQUORA_SOUND_DIR/home"

# Every descriptor goes elsewhere: the server outlives the caller, which must not wait on it.
HOME=$SEQUORA_SOUND_DIR/home pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  --use-pid-file=no --log-target=file:"$SEQUORA_SOUND_DIR/pulse.log" \
  -L "module-native-protocol-unix auth-anonymous=1" \
  -L "module-null-sink sink_name=sequora_null" -L "module-always-sink" \
  </dev/null >/dev/null 2>&1 &
echo $! >"$SEQUORA_SOUND_DIR/pid"

for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink sequora_null
