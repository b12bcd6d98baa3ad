#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sequora need.
# This is the one list of packages; the other scripts call this one.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ pkg-config qt6-base-dev libmpv-dev libasound2-dev libxcb1-dev libgtest-dev libbenchmark-dev
  # tests: clips, screen, window manager, screenshots, sound server
  ffmpeg xvfb openbox xdotool x11-utils imagemagick fonts-dejavu-core fonts-liberation2
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
  # tests of the desktop's media controls: a session bus, an MPRIS client, gdbus
  dbus-daemon playerctl libglib2.0-bin
  # benchmarks and fuzzing
  mpv hyperfine clang libclang-rt-14-dev time bc
  # desktop packaging: validators, the Debian package, the icon renderer
  desktop-file-utils appstream shared-mime-info dpkg-dev fakeroot librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
