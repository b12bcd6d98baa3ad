#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sequora need.
# This is the one list of packages; the other scripts call this one.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ pkg-config qt6-base-dev libmpv-dev libasound2-dev libxcb1-dev libxcb-damage0-dev libfontconfig-dev libgtest-dev libbenchmark-dev
  # run time: the window font, Qt's own texts in the user's language
  fonts-dejavu-extra qt6-translations-l10n
  # tests: clips, screen, window manager, screenshots, sound server
  ffmpeg xvfb openbox xdotool wmctrl x11-utils imagemagick fonts-dejavu-core fonts-liberation2 locales
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
  # tests of files that do not answer: a file system whose reads never return
  libfuse3-dev fuse3
  # tests of the desktop's media controls: a session bus, an MPRIS client, gdbus
  dbus-daemon playerctl libglib2.0-bin
  # tests of what screen readers find (and of what a window says): the accessibility bus and
  # its Python client
  at-spi2-core python3-pyatspi
  # tests of the choice of XWayland: a headless Wayland compositor, XWayland, Qt's Wayland backend
  weston xwayland qt6-wayland
  # benchmarks and fuzzing
  mpv hyperfine clang libclang-rt-14-dev time bc
  # desktop packaging: validators, the Debian package, the icon renderer
  desktop-file-utils appstream shared-mime-info dpkg-dev fakeroot librsvg2-bin lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests run the program in Italian as well as in the C locale.
if ! locale -a | grep -qix 'it_IT\.utf-\?8'; then
  $SUDO sed -i 's/^# *\(it_IT.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
