#!/usr/bin/env bash
# Dark styles as users set them: the Adwaita-Dark Qt style, and GTK's platform theme with
# Adwaita's dark variant (a dark palette under Qt's plain style); the default style for
# comparison. In each, measured on the screen: the glyphs of "precedente" and "successivo"
# against their buttons' face, the volume track bar's handle against its black panel, and the
# about box's red and blue texts against its face, each at least 3:1.
source "$(dirname "$0")/lib.sh"
program=$1

# The contrast of a screen region: the colour most of it has, against the colour (of at least
# MIN pixels) that stands out from it most, as the ratio of their relative luminances.
contrast_in() {
  local shot=$1 region=$2 min=$3
  convert "$shot" -crop "$region" +repage -format %c histogram:info:- |
    sed -n 's/^ *\([0-9]*\): *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4/p' |
    awk -v min="$min" '
      function lin(c) { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ^ 2.4 }
      { n[NR] = $1; l[NR] = 0.2126 * lin($2) + 0.7152 * lin($3) + 0.0722 * lin($4)
        if ($1 > most) { most = $1; face = NR } }
      END { best = 1
        for (i in n) if (n[i] >= min) {
          a = l[i]; b = l[face]; r = (a > b ? a + 0.05 : b + 0.05) / (a > b ? b + 0.05 : a + 0.05)
          if (r > best) best = r }
        printf "%.2f\n", best }'
}
at_least_3() { awk -v r="$1" 'BEGIN { exit !(r >= 3) }'; }

check_style() {
  local name=$1 shot about ratio what region min
  shift
  start_program env "$@" "$program"
  window=$(wait_window Sequora)
  wait_settled "$window"
  shot=$artifacts/darkstyle-$name.png
  import -window "$window" "$shot"
  xdotool key --window "$window" F1
  about=$(wait_window "Informazioni su Sequora")
  wait_settled "$about"
  import -window "$about" "$artifacts/darkstyle-$name-about.png"
  echo "screenshots: $shot, $artifacts/darkstyle-$name-about.png"
  # Client places: Panel5 at 0,153; the slider at 152,1 in it, Panel7 26 down in the slider,
  # its buttons at 5,2 and 32,2 (23 x 20); the track bar at 37,25 in Panel6 (1,1; 105 x 22).
  while read -r what region min; do
    local from=$shot
    [[ $what == about-* ]] && from=$artifacts/darkstyle-$name-about.png
    ratio=$(contrast_in "$from" "$region" "$min")
    echo "$name: $what $ratio:1"
    at_least_3 "$ratio" || fail "$name: $what stands at $ratio:1 against its background"
  done <<'REGIONS'
precedente 23x20+157+182 8
successivo 23x20+184+182 8
volume-handle 105x22+38+179 20
about-title 108x26+168+16 8
about-freeware 70x20+168+42 8
REGIONS
  xdotool key --window "$about" space
  stop_program || fail "the program did not end when asked"
}

check_style default
if ls /usr/lib/*/qt6/plugins/styles/*adwaita*.so >/dev/null 2>&1; then
  check_style adwaita-dark QT_STYLE_OVERRIDE=Adwaita-Dark
else
  echo "SKIP: the Adwaita-Dark style is not installed (adwaita-qt6; scripts/deps.sh installs it)"
fi
if ls /usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so >/dev/null 2>&1; then
  check_style gtk3-dark QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
else
  echo "SKIP: Qt's GTK platform theme is not installed (qt6-gtk-platformtheme; scripts/deps.sh installs it)"
fi
echo "darkstyle: ok"
