# The servers the tests and the benchmarks run under, as a desktop session has them: an X
# server (Xvfb) with a window manager (openbox), a PulseAudio server with a null sink as its
# default sink, reached through ALSA's pulse plugin (the user's own ALSA files are left alone),
# and, when asked for, a session bus. Sourced, not run:
#
#   source scripts/servers.sh
#   trap stop_servers EXIT
#   start_servers [--bus] [--screen WIDTHxHEIGHT]
#
# start_servers returns once every server answers, with DISPLAY, XDG_RUNTIME_DIR, PULSE_SERVER,
# ALSA_CONFIG_PATH, SEQUORA_SOUND_DIR (and DBUS_SESSION_BUS_ADDRESS) exported; their files go in
# a folder of the run's own, removed by stop_servers. The screen is 1280x800 unless asked. The
# sound server's PID is in $SEQUORA_SOUND_DIR/pid, where a check that restarts it
# (scripts/sound-server.sh) leaves the new one's.

servers_dir=""
servers_pids=()
servers_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

start_servers() {
  local bus=0 screen=1280x800
  while [ $# -gt 0 ]; do
    case $1 in
      --bus) bus=1; shift ;;
      --screen) screen=$2; shift 2 ;;
      *) echo "start_servers: unknown argument $1" >&2; return 1 ;;
    esac
  done
  servers_dir=$(mktemp -d /tmp/sequora-servers.XXXXXX)

  # Xvfb picks a free display itself and names it once it takes connections.
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$servers_dir/display" \
    >"$servers_dir/xvfb.log" 2>&1 &
  servers_pids+=($!)
  for _ in $(seq 100); do [ -s "$servers_dir/display" ] && break; sleep 0.05; done
  [ -s "$servers_dir/display" ] || { echo "Xvfb did not start:" >&2; cat "$servers_dir/xvfb.log" >&2; return 1; }
  export DISPLAY=:$(head -n 1 "$servers_dir/display")
  openbox >"$servers_dir/openbox.log" 2>&1 &
  servers_pids+=($!)
  # The window manager has taken the screen once it names itself on the root window.
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.05; done

  export XDG_RUNTIME_DIR=$servers_dir/runtime SEQUORA_SOUND_DIR=$servers_dir/sound
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  "$servers_scripts/sound-server.sh"
  # ALSA reads its system configuration and then ours, which makes the pulse plugin the
  # default PCM and control device.
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$servers_dir/asoundrc"
  export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$servers_dir/asoundrc

  if [ "$bus" -eq 1 ]; then
    local answer
    answer=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    export DBUS_SESSION_BUS_ADDRESS=${answer%%$'\n'*}
    servers_pids+=("${answer##*$'\n'}")
  fi
}

stop_servers() {
  [ -n "$servers_dir" ] || return 0
  # The sound server of the moment: a check may have started another one.
  [ -s "$servers_dir/sound/pid" ] && kill "$(cat "$servers_dir/sound/pid")" 2>/dev/null || true
  local pid
  for pid in "${servers_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$servers_dir"
  servers_dir=""
  servers_pids=()
}
