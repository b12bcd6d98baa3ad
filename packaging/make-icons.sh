#!/usr/bin/env bash
# Renders the program icon sequora.svg into the PNG sizes of the hicolor theme (icons/NxN.png).
# Run again after changing the SVG; needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" sequora.svg --output "icons/${size}x${size}.png"
done
