#!/usr/bin/env bash
# The processor time the program spends on an HDR clip against the same clip in SDR, with its
# own outputs under Xvfb (no GPU: the X11 output, where HDR passes the tone-mapping filter).
# The clips are the same 640x480 picture for 6 s: tagged HDR10 (HEVC, PQ), tagged HLG (VP9),
# and untagged SDR in the same codec. Prints the CPU seconds of each play, from the program's
# start to the clip's end.
# Usage: bench/hdr_cpu.sh [build dir]   (run scripts/build.sh first)
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d /tmp/sequora-bench.XXXXXX)
source "$(dirname "$0")/../scripts/servers.sh"
cleanup() { stop_servers; rm -rf "$work"; }
trap cleanup EXIT
start_servers --bus
export SEQUORA_MPV_AO=null
unset SEQUORA_MPV_VO

picture="testsrc2=size=640x480:rate=25:duration=6,format=yuv420p10le"
x265="-c:v libx265 -x265-params log-level=error"
ffmpeg -v error -f lavfi -i "$picture" $x265 "$work/sdr.mp4"
ffmpeg -v error -f lavfi -i "$picture" $x265:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc \
  -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc "$work/pq.mp4"
vp9="-c:v libvpx-vp9 -deadline realtime -cpu-used 8"
ffmpeg -v error -f lavfi -i "$picture" $vp9 "$work/sdr.webm"
ffmpeg -v error -f lavfi -i "$picture" $vp9 -color_primaries bt2020 -color_trc arib-std-b67 \
  -colorspace bt2020nc "$work/hlg.webm"

# CPU seconds (user + system) of the program playing the clip handed to it, to its end.
cpu_of() {
  "$build/sequora" "$1" </dev/null >"$work/log" 2>&1 &
  local pid=$! ticks=0 stat
  sleep 9   # the 6 s clip, its open and its end
  read -r -a stat <"/proc/$pid/stat"
  ticks=$((stat[13] + stat[14]))
  kill "$pid"; wait "$pid" 2>/dev/null || true; grep -v pw.conf "$work/log" >&2 || true
  awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}

for pair in "sdr.mp4 pq.mp4" "sdr.webm hlg.webm"; do
  read -r sdr hdr <<<"$pair"
  echo "$sdr $(cpu_of "$work/$sdr") s CPU   $hdr $(cpu_of "$work/$hdr") s CPU"
done
