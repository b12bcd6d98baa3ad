#!/usr/bin/env bash
# The video as the user sees it with the outputs the program picks for itself (nothing forced;
# the test X server has no GPU, so this is the path without GL): a clip handed at start shows
# its picture, keeps its shape when the window is made another shape, fills a larger window,
# and fills the screen's height in fullscreen. Where no GPU is there, no software OpenGL renderer is
# loaded to draw it.
source "$(dirname "$0")/lib.sh"
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

# One flat colour, 4:3, long enough to outlast the check.
colour=2080e0
clip=$artifacts/Quadro.avi
ffmpeg -v error -y -f lavfi -i "color=c=0x$colour:size=320x240:rate=25:duration=60" \
  -c:v mpeg4 -q:v 2 "$clip"

# Pixels of the video window's row y that show the clip's colour.
coloured_in_row() {
  local window=$1 y=$2 shot=$artifacts/videooutput-row.png
  import -window "$window" "$shot"
  convert "$shot" -crop "x1+0+$y" +repage -fuzz 15% -fill white -opaque "#$colour" \
    -fuzz 0 -fill black +opaque white -format '%[fx:int(mean*w+0.5)]' info:
}
# Black at the row's two ends: the picture does not reach them.
black_ends() {
  local window=$1 y=$2 width=$3 shot=$artifacts/videooutput-ends.png
  import -window "$window" "$shot"
  for x in 2 $((width - 3)); do
    convert "$shot" -format "%[fx:int(255*max(p{$x,$y}.r,max(p{$x,$y}.g,p{$x,$y}.b)))]" info: |
      awk '{exit !($1 < 24)}' || return 1
  done
}
# Waits until the row shows about the given number of coloured pixels (within 2 %).
wait_coloured() {
  local window=$1 y=$2 want=$3 got=0
  for _ in $(seq 50); do
    got=$(coloured_in_row "$window" "$y")
    [ $((got * 50)) -ge $((want * 49)) ] && [ $((got * 50)) -le $((want * 51)) ] && return 0
    sleep 0.1
  done
  echo "row $y: $got coloured pixels, not about $want" >&2
  return 1
}

start_program "$1" "$clip"
wait_window Sequora >/dev/null
video=$(wait_any_window "Quadro.avi")
for _ in $(seq 50); do   # the engine sizes its window to the clip once the first frame is out
  read -r _ _ vw vh < <(client_geometry "$video")
  [ "$vw" -eq 320 ] && [ "$vh" -eq 240 ] && break
  sleep 0.1
done
[ "$vw" -eq 320 ] && [ "$vh" -eq 240 ] || fail "the video window is ${vw}x$vh"
wait_coloured "$video" 120 320 || fail "the clip's picture does not show"
screenshot videooutput-shown

if ! compgen -G "/dev/dri/renderD*" >/dev/null; then
  grep -qE '_dri\.so|libgallium' "/proc/$program_pid/maps" &&
    fail "a software OpenGL renderer draws the video on a machine without a GPU"
fi

# Any window size: the picture is as wide as 4:3 allows at the window's height, at most the
# window's width, and centred between black sides when narrower. (A window manager that takes
# the engine's aspect hint keeps the window itself 4:3.)
shows_whole_picture() {
  local window=$1 w h want
  read -r _ _ w h < <(client_geometry "$window")
  want=$(( h * 4 / 3 < w ? h * 4 / 3 : w ))
  wait_coloured "$window" $((h / 2)) "$want" || return 1
  [ $((want + 4)) -ge "$w" ] || black_ends "$window" $((h / 2)) "$w"
}
xdotool windowsize --sync "$video" 640 240
wait_settled "$video"   # the window manager may still bend the size to the aspect hint
shows_whole_picture "$video" || fail "the picture lost its shape in a window made 640x240"
xdotool windowsize --sync "$video" 800 600
wait_settled "$video"
read -r _ _ vw vh < <(client_geometry "$video")
[ "$vw" -ge 640 ] || fail "the video window did not grow (${vw}x$vh)"
shows_whole_picture "$video" || fail "the picture does not fill a ${vw}x$vh window"
screenshot videooutput-scaled

# Fullscreen with the video window's own key: the screen's height, 4:3, black at both sides.
read -r sw sh < <(screen_size)
xdotool windowactivate --sync "$video" key f
wait_until 5 client_sized "$video" "$sw" "$sh" || fail "fullscreen gave $(client_geometry "$video" | awk '{print $3 "x" $4}') on a ${sw}x$sh screen"
shows_whole_picture "$video" || fail "the fullscreen picture is not 4:3 at the screen's height, centred"
screenshot videooutput-fullscreen
xdotool key Escape
kill -0 "$program_pid" || fail "the program died"
stop_program || fail "the program did not end when asked"
echo "video output: ok"
