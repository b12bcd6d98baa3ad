#!/usr/bin/env bash
# Files people have, played as a list in the user's own configuration (default outputs,
# standard input from /dev/null, a session bus): video files that Debian packages ship, and
# files made with ffmpeg in the shapes that trip players up (a WebM written to a pipe, which has
# no length; HDR clips tagged PQ and HLG; a 1x1-pixel AVI; subtitles beside a clip; an empty
# JPEG). For each file: it plays (the mode reads Playing, and its sound reaches the sink under
# the program's name), the length reported once it has played is within 5 % of its true
# length, the list moves on after it and not before, the video window never shows another
# entry meanwhile, and an HDR picture is not blown out. The empty file ends the list in the
# error box.
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
unset SEQUORA_MPV_VO SEQUORA_MPV_AO

media=$artifacts/realmedia
mkdir -p "$media"
make() { [ -s "$media/$1" ] || ffmpeg -v error -y "${@:2}" "$media/$1"; }
picture="testsrc2=size=320x240:rate=25:duration=2"
tone="sine=frequency=440:duration=2"
# What recorders and browsers write: a WebM whose header never got its length.
[ -s "$media/pipe.webm" ] || ffmpeg -v error -f lavfi -i "$picture" -f lavfi -i "$tone" \
  -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus -f webm - | cat >"$media/pipe.webm"
# Bright, pale pictures in HDR: shown without tone mapping they come out white.
hdr="testsrc2=size=320x240:rate=25:duration=2,hue=s=0.2,format=yuv420p10le,lutyuv=y=val*0.35+600"
make pq.mp4 -f lavfi -i "$hdr" -f lavfi -i "$tone" -c:v libx265 \
  -x265-params log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc \
  -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc -c:a aac -shortest
make hlg.webm -f lavfi -i "$hdr" -f lavfi -i "$tone" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 \
  -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -c:a libopus -shortest
make tiny.avi -f lavfi -i "color=c=red:size=2x2:rate=25:duration=1,format=rgb24,crop=1:1" -f lavfi -i "sine=duration=1" \
  -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -shortest
# Black clips: one with a subtitle file of its name beside it, one with only other files there.
for name in film other; do
  make "$name.mkv" -f lavfi -i "color=c=black:size=320x240:rate=25:duration=2" -f lavfi -i "$tone" \
    -c:v mpeg4 -c:a pcm_s16le -shortest
done
printf '1\n00:00:00,000 --> 00:00:05,000\nSEQUORA SUBTITLE TEXT\n' >"$media/film.srt"
printf '1\n00:00:00,000 --> 00:00:05,000\nNOT TO BE SHOWN\n' >"$media/other.en.srt"
cp "$media/film.srt" "$media/other.txt"
: >"$media/empty.jpg"

# One row per file: the file, whether it has sound, and what its picture must show (hdr: not
# blown out; subtitle: white text on the black; black: nothing on the black).
mpeg_es=/usr/share/xine/visuals/default.mpv     # xine-ui: an MPEG-1 elementary stream
mpeg_ps=/usr/share/xine/skins/xine-ui_logo.mpg  # xine-ui: an MPEG-2 program stream
for shipped in "$mpeg_es" "$mpeg_ps"; do
  [ -s "$shipped" ] || fail "$shipped is missing: install xine-ui (scripts/deps.sh test)"
done
table="
$mpeg_es           silent -
$mpeg_ps           silent -
$media/pipe.webm   sound  -
$media/pq.mp4      sound  hdr
$media/hlg.webm    sound  hdr
$media/tiny.avi    sound  -
$media/film.mkv    sound  subtitle
$media/other.mkv   sound  black
"

# The true length in milliseconds: from the first packet of the file to the end of its last,
# as ffprobe reads them (a header's claim is what is under test).
true_length() {
  ffprobe -v error -show_entries packet=pts_time,dts_time,duration_time -of csv=p=0 "$1" |
    awk -F, '{ t = ($1 == "N/A" ? $2 : $1); if (t == "N/A") next
      if (n++ == 0 || t < start) start = t; t += ($3 == "N/A" ? 0 : $3); if (t > end) end = t }
      END { printf "%d\n", (end - start) * 1000 }'
}
# The share of near-white pixels in the picture, and of the video window's lower quarter.
white_share() { convert "$1" -colorspace gray -threshold 94% -format "%[fx:mean]" info:; }
lower_white_share() { convert "$1" -gravity south -crop 100%x25%+0+0 -colorspace gray -threshold 90% -format "%[fx:mean]" info:; }
# What the media controls say: status, title and length (microseconds).
controls() { playerctl -p sequora metadata --format '{{status}}|{{xesam:title}}|{{mpris:length}}' 2>/dev/null || true; }
# The program's sound stream on the sink, if one plays: "corked name icon".
# The program's stream, or the first one when it has none (the suite's other checks may have
# left a stream of their own on the same server, a speech server's say).
sound_stream() {
  pactl list sink-inputs 2>/dev/null | awk -F' = |: ' '
    function keep() { gsub(/"/, "", name); gsub(/"/, "", icon)
      if (name != "" && (first == "" || (name == "Sequora" && ours == ""))) {
        line = corked " " name " " icon; if (first == "") first = line; if (name == "Sequora") ours = line } }
    /^Sink Input/ { keep(); name = ""; icon = ""; corked = "" } /Corked:/ { corked = $2 }
    /application.name/ { name = $2 } /application.icon_name/ { icon = $2 }
    END { keep(); if (ours != "") print ours; else if (first != "") print first }'
}

files=() sounds=() looks=()
while read -r file sound look; do
  [ -n "$file" ] || continue
  files+=("$file") sounds+=("$sound") looks+=("$look")
done <<<"$table"

start_program "$1" "${files[@]}" "$media/empty.jpg" </dev/null
wait_window Sequora >/dev/null

report=()
for i in "${!files[@]}"; do
  file=${files[$i]} name=$(basename "${files[$i]}")
  want=$(true_length "$file")
  # Its turn: the media controls name it and it plays.
  wait_until 20 bash -c "playerctl -p sequora metadata --format '{{status}}|{{xesam:title}}' 2>/dev/null | grep -qxF 'Playing|$name'" ||
    fail "$name did not play (controls: $(controls); log: $(tail -n 3 "$artifacts/program.log"))"
  started=${EPOCHREALTIME/./}
  heard="" shot="" length=0 strangers=0 worst=0
  while :; do
    IFS='|' read -r status title micros < <(controls)
    # The media controls hear of the move once it has run, which the next file's error box
    # holds up.
    [ "$title" = "$name" ] && [ -z "$(error_boxes)" ] || break
    [ "$status" = Playing ] && [ -n "$micros" ] && length=$micros
    elapsed=$(( (${EPOCHREALTIME/./} - started) / 1000 ))
    # The video window shows this entry, never the one after it.
    shown=$(video_title '[^"]+\.(mpv|mpg|webm|mp4|avi|mkv|jpg)')
    if [ -n "$shown" ] && [ "$shown" != "$name" ] && [ "$status" = "Playing" ]; then
      strangers=$((strangers + 1)); [ $strangers -gt $worst ] && worst=$strangers
    else
      strangers=0
    fi
    if [ "${sounds[$i]}" = sound ] && [ -z "$heard" ] && [ "$status" = "Playing" ]; then
      read -r corked app icon < <(sound_stream) || true
      [ "${corked:-}" = no ] && heard="$app $icon"
    fi
    if [ "${looks[$i]}" != - ] && [ -z "$shot" ] && [ "$elapsed" -ge 800 ]; then
      window=$(xwininfo -root -tree | { grep -F "\"$name\":" || true; } | awk '{print $1}' | head -n 1)
      [ -n "$window" ] && import -window "$window" "$artifacts/realmedia-$name.png" 2>/dev/null && shot=$artifacts/realmedia-$name.png
    fi
    sleep 0.05
  done
  played=$(( (${EPOCHREALTIME/./} - started) / 1000 ))
  length=$((length / 1000))
  report+=("$name: length ${length} ms, true ${want} ms, played ${played} ms")
  echo "${report[-1]}"
  # Once played, its length is within 5 % of the true one; the list moved on after it.
  awk -v l="$length" -v w="$want" 'BEGIN { exit !(l >= w * 0.95 && l <= w * 1.05) }' ||
    fail "$name: length ${length} ms once played, not within 5 % of ${want} ms"
  awk -v p="$played" -v w="$want" 'BEGIN { exit !(p >= w * 0.9 - 150) }' ||
    fail "$name: the list moved on after ${played} ms of a ${want} ms clip"
  [ $worst -lt 5 ] || fail "$name: the video window showed another entry while it played"
  if [ "${sounds[$i]}" = sound ]; then
    [ "$heard" = "Sequora sequora" ] || fail "$name: no sound stream named Sequora (heard: '$heard')"
  fi
  case ${looks[$i]} in
    hdr)
      [ -n "$shot" ] || fail "$name: no picture to look at"
      share=$(white_share "$shot")
      echo "$name: near-white share $share"
      awk -v s="$share" 'BEGIN { exit !(s < 0.1) }' || fail "$name: the picture is blown out ($share white)" ;;
    subtitle | black)
      [ -n "$shot" ] || fail "$name: no picture to look at"
      share=$(lower_white_share "$shot")
      echo "$name: text share $share"
      if [ "${looks[$i]}" = subtitle ]; then
        awk -v s="$share" 'BEGIN { exit !(s > 0.002) }' || fail "$name: its subtitles do not show"
      else
        awk -v s="$share" 'BEGIN { exit !(s == 0) }' || fail "$name: a file beside it that is not its subtitle shows"
      fi ;;
  esac
done

# The empty file, reached by the automatic move, says why in the error box.
wait_error_box empty.jpg >/dev/null
screenshot realmedia-empty-error
stop_program || fail "the program did not end when asked"
! grep -E "legacy VO has bad performance|ao/jack" "$artifacts/program.log" ||
  fail "the log tells of the program's own choices"
echo "realmedia: ok"
