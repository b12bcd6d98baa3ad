#!/usr/bin/env bash
# Installs the Debian packages Sequora needs. This is the one list of packages, in sections;
# the other scripts call this one with the sections they need:
#   run    what the program needs at run time besides the libraries it links
#   build  what building the program (and its Debian package) needs
#   test   what the tests, the benchmarks, the fuzzers and the packaging checks need
# Usage: scripts/deps.sh [run] [build] [test]   (no section: all of them)
set -euo pipefail

RUN=(
  # the window font, Qt's own texts in the user's language, ALSA's way to the sound server
  fonts-dejavu-extra qt6-translations-l10n libasound2-plugins
)
BUILD=(
  cmake g++ pkg-config qt6-base-dev libmpv-dev libasound2-dev libxcb1-dev libfontconfig-dev
  # the Debian package's library dependencies (scripts/install.sh)
  dpkg-dev
)
TEST=(
  libgtest-dev libbenchmark-dev
  # the benchmarks' window watcher: the X server's drawing reports, and keys it presses itself
  libxcb-damage0-dev libxcb-xtest0-dev
  # clips, screen, window manager, screenshots, sound server
  ffmpeg xvfb openbox xdotool wmctrl x11-utils imagemagick fonts-dejavu-core fonts-liberation2 locales
  pulseaudio pulseaudio-utils alsa-utils
  # video files people have: the samples xine-ui ships (an MPEG-1 elementary stream, an MPEG-2
  # program stream)
  xine-ui
  # files that do not answer: a file system whose reads never return
  libfuse3-dev fuse3
  # the desktop's media controls: a session bus, an MPRIS client, gdbus
  dbus-daemon playerctl libglib2.0-bin
  # what screen readers find (and what a window says): the accessibility bus and its Python
  # client
  at-spi2-core python3-pyatspi
  # a screen reader, as its users run it (its debug output says what it would speak)
  orca
  # dark styles as users set them: the Adwaita-Dark Qt style, Qt's GTK platform theme, GTK's
  # dark theme
  adwaita-qt6 qt6-gtk-platformtheme gnome-themes-extra
  # the desktop's idle inhibitor and a launcher's startup notices, played by the tests' own
  # Python peers on the session bus and the X display
  python3-dbus python3-gi python3-xlib
  # the choice of XWayland: a headless Wayland compositor, XWayland, Qt's Wayland backend
  weston xwayland qt6-wayland
  # the second compiler's pass over the program, the fuzzers, the benchmarks
  clang libclang-rt-14-dev python3 mpv hyperfine time bc
  # the benchmarks' peer beside mpv: its GTK front end
  celluloid
  # desktop packaging: validators, the icon renderer, the package's checker
  desktop-file-utils appstream shared-mime-info fakeroot librsvg2-bin lintian
)

sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(run build test)
PACKAGES=()
for section in "${sections[@]}"; do
  case $section in
    run) PACKAGES+=("${RUN[@]}") ;;
    build) PACKAGES+=("${BUILD[@]}") ;;
    test) PACKAGES+=("${TEST[@]}") ;;
    *) echo "unknown section $section: run, build or test" >&2; exit 2 ;;
  esac
done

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
if [[ " ${sections[*]} " == *" test "* ]] && ! locale -a | grep -qix 'it_IT\.utf-\?8'; then
  $SUDO sed -i 's/^# *\(it_IT.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
