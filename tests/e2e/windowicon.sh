#!/usr/bin/env bash
# The window's icon as the window manager and the task bar read it (_NET_WM_ICON): every size
# the icon theme has (packaging/icons), each with the theme's own pixels.
source "$(dirname "$0")/lib.sh"
icons=$(cd "$(dirname "$0")/../../packaging/icons" && pwd)

start_program "$1"
window=$(wait_window Sequora)
# The property as numbers (the whole of it: xprop reads only the first 250 kB unless told):
# width, height and the ARGB pixels of each icon in turn.
xprop -len 4194304 -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/, /\n/g' >"$artifacts/wm-icon.txt"
stop_program || fail "the program did not end when asked"

sizes=$(awk 'BEGIN { i = 1 } NR == i { w = $1 } NR == i + 1 { printf "%d ", w; i += 2 + w * $1 }' "$artifacts/wm-icon.txt")
want=$(ls "$icons" | sed 's/x.*//' | sort -n | xargs)
[ "$(xargs -n 1 <<<"$sizes" | sort -n | xargs)" = "$want" ] || fail "the window's icons are $sizes, not $want"

# Each icon's pixels against the theme's picture (ARGB, as unsigned numbers), allowing for the
# rounding of a conversion: the colour of a nearly transparent pixel is not looked at, as it
# survives premultiplying only roughly.
awk 'BEGIN { i = 1 } NR == i { w = $1 } NR == i + 1 { h = $1; start = i + 2; i += 2 + w * h; print w, start }' \
    "$artifacts/wm-icon.txt" | while read -r size start; do
  convert "$icons/${size}x${size}.png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", (($4 * 256 + $1) * 256 + $2) * 256 + $3 }' >"$artifacts/theme-icon.txt"
  sed -n "${start},$((start + size * size - 1))p" "$artifacts/wm-icon.txt" |
    paste - "$artifacts/theme-icon.txt" | awk -v size="$size" '
      function channel(v, k) { return int(v / 256 ^ k) % 256 }
      { for (k = 0; k < 4; k++) {
          if (k < 3 && channel($2, 3) < 64) continue
          d = channel($1, k) - channel($2, k); if (d > 4 || d < -4) bad++ } }
      END { if (bad) { print size "x" size ": " bad " channels differ from the theme"; exit 1 } }' ||
    fail "the window's ${size}x${size} icon is not the theme's"
done
echo "windowicon: ok ($sizes)"
