#!/usr/bin/env bash
# Builds Sequora's Debian package and installs it with apt, which brings in the libraries it
# needs and registers its menu entry, icon and list-file type (sudo when not root).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run build
cmake -S . -B build-install -DCMAKE_BUILD_TYPE=Release -DSEQUORA_TESTS=OFF -DSEQUORA_BENCH=OFF \
  -DSEQUORA_FUZZERS=OFF >/dev/null
cmake --build build-install -j"$(nproc)" --target sequora
(cd build-install && cpack -G DEB >/dev/null)
deb=$(ls "$PWD"/build-install/sequora_*.deb)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
echo "Installed $(basename "$deb"): start Sequora from the applications menu or with: sequora [files]"
