# Helpers for the whole-program checks: start the program under the test X server, find its
# window, read geometry, take screenshots.
set -euo pipefail

[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display (run through scripts/test.sh)"; exit 77; }
artifacts=${SEQUORA_ARTIFACTS:-/tmp/sequora-artifacts}
# A handler that runs inside another aborts the program, which fails the check.
export SEQUORA_STRICT_EVENTS=1
mkdir -p "$artifacts"
program_pid=""

fail() {
  echo "FAIL: $*" >&2
  import -window root "$artifacts/failure-$(basename "$0" .sh).png" 2>/dev/null || true
  exit 1
}

start_program() {
  "$@" >"$artifacts/program.log" 2>&1 &
  program_pid=$!
  trap stop_program EXIT
}

# Asks the program to end, as a logout does, and waits for it.
stop_program() {
  stop_recording
  [ -n "$program_pid" ] || return 0
  kill "$program_pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && { echo "the program did not end on SIGTERM" >&2; kill -9 "$program_pid"; return 1; }
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# Runs the command until it succeeds, for at most the given seconds (a polling wait with a
# deadline: quick when the condition comes soon, patient on a loaded machine). Returns 1 when
# the time is up.
wait_until() {
  local seconds=$1 deadline
  shift
  deadline=$(( ${EPOCHREALTIME/./} + seconds * 1000000 ))
  until "$@"; do
    (( ${EPOCHREALTIME/./} < deadline )) || return 1
    sleep 0.05
  done
}

# A window the window manager has taken in: mapped, its frame extents set, and in the same
# place on two looks in a row. Clicks and keys aimed at it from then on land where meant.
window_settled() {
  local before after
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 1
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' || return 1
  before=$(client_geometry "$1")
  sleep 0.05
  after=$(client_geometry "$1")
  [ "$before" = "$after" ]
}
wait_settled() {
  wait_until 10 window_settled "$1" || fail "the window $1 did not settle on the screen"
}

# The window has the keyboard: what is typed from now on goes to it.
window_focused() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$(( $1 ))" ]
}
wait_focused() {
  wait_until 10 window_focused "$1" || fail "the window $1 did not take the keyboard"
}

# The program holds a file of this name open: the media engine reads it (the program's own
# first read of a file closes it again at once).
holds_file() {
  ls -l "/proc/$program_pid/fd" 2>/dev/null | grep -qF -- "$1"
}

# A window of this exact name is no longer on the screen.
window_gone() {
  ! xwininfo -root -tree | grep -qF "\"$1\""
}

# The program's visible top-level window with the given title.
wait_window() {
  local title=$1 id=""
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$program_pid" --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window titled $title"
}

# Any window of the screen with this exact name, found by walking the whole window tree (the
# video window belongs to the media library, which xdotool's search does not always reach).
wait_any_window() {
  local title=$1 id=""
  for _ in $(seq 100); do
    id=$(xwininfo -root -tree | { grep -F "\"$title\":" || true; } | awk '{print $1}' | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window named $title"
}

# Client-area geometry: x y width height.
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /^  Width/{w=$NF} /^  Height/{h=$NF} END{print x, y, w, h}'
}

# Frame extents the window manager gives the window: left right top bottom.
frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}

screenshot() {
  import -window root "$artifacts/$1.png"
  echo "screenshot: $artifacts/$1.png"
}

# Records what the test run's null sink plays (8 kHz mono) into the file until stop_recording.
# Other checks leave the sink muted or turned down; the recording hears it at full volume.
recording_pid=""
start_recording() {
  pactl set-sink-mute sequora_null 0
  pactl set-sink-volume sequora_null 100%
  parec --device=sequora_null.monitor --raw --format=s16le --rate=8000 --channels=1 >"$1" 2>/dev/null &
  recording_pid=$!
}
stop_recording() {
  [ -n "$recording_pid" ] || return 0
  kill "$recording_pid" 2>/dev/null || true
  wait "$recording_pid" 2>/dev/null || true
  recording_pid=""
}

# Makes ten tones of 1 s (48 kHz stereo, a different pitch each) into the artifacts, named
# after the prefix, and lists their paths one a line.
make_tones() {
  local i tone
  for i in $(seq -w 1 10); do
    tone=$artifacts/$1-$i.wav
    [ -s "$tone" ] || ffmpeg -v error -y -f lavfi -i "sine=frequency=$((300 + 10#$i * 40)):duration=1:sample_rate=48000" \
      -ac 2 -c:a pcm_s16le "$tone"
    echo "$tone"
  done
}

# Records the sink while the command plays the ten tones. The monitor gives nothing while the
# sink idles and 16000 bytes a second once it plays, silence included, so the recording is
# over once it holds the ten seconds and 1.5 s more (or after a minute).
record_tones() {
  local raw=$1 deadline=$((SECONDS + 60)); shift
  start_recording "$raw"
  "$@"
  until [ "$(stat -c %s "$raw")" -ge $((16000 * 115 / 10)) ] || [ $SECONDS -ge $deadline ]; do
    sleep 0.2
  done
  stop_recording
}

# Of a recording: the seconds of sound, and the longest and the median silence between the
# first and the last sound and how many there are, printed as "SOUND LONGEST MEDIAN COUNT".
sound_summary() {
  local seconds silences
  seconds=$(awk -v bytes="$(stat -c %s "$1")" 'BEGIN { printf "%.3f", bytes / 16000 }')
  # One line per silence: its start and end (a silence running to the end has no end line).
  silences=$(ffmpeg -hide_banner -nostats -f s16le -ar 8000 -ac 1 -i "$1" \
      -af silencedetect=noise=-45dB:duration=0.02 -f null - 2>&1 |
    awk -v total="$seconds" '/silence_start:/ { start = $NF + 0; open = 1 }
      /silence_end:/ { print start, $5 + 0; open = 0 } END { if (open) print start, total }')
  local quiet gaps
  quiet=$(awk '{ q += $2 - $1 } END { printf "%.3f", q }' <<<"$silences")
  gaps=$(awk -v total="$seconds" '$1 > 0.001 && $2 < total - 0.001 { printf "%.3f\n", $2 - $1 }' <<<"$silences" | sort -n)
  awk -v total="$seconds" -v quiet="$quiet" 'NF { g[++n] = $1 }
    END { printf "%.3f %.3f %.3f %d\n", total - quiet, n ? g[n] : 0, n ? g[int((n + 1) / 2)] : 0, n }' <<<"$gaps"
}

# The title of the video window showing one of the names matched by the pattern, if any (a
# hidden window keeps the title it had).
# A window may go between the look at the tree and the look at the window (the video window's
# inner window comes and goes with each clip): such a window is no answer, and no failure.
video_title() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | { grep -E "\"$1\":" || true; } | awk '{print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || continue
    xwininfo -id "$id" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p' || true
    return 0
  done
}

# The program's visible windows titled Sequora other than the main window (409x208): its error
# boxes.
error_boxes() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' 2>/dev/null); do
    read -r _ _ w h < <(client_geometry "$id")
    [ "$w" -eq 409 ] && [ "$h" -eq 208 ] || echo "$id"
  done
}
# Waits for an error box about what the argument names, and prints its window.
wait_error_box() {
  local id=""
  for _ in $(seq 150); do
    id=$(error_boxes | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no error box for $1"
}

# Waits until the media controls report the playback status.
expect_status() {
  local want=$1 got=""
  for _ in $(seq 50); do
    got=$(playerctl -p sequora status 2>/dev/null || true)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "status '$got', not '$want'"
}

# True when a main window of the program shows at this client height and has settled; that
# window becomes $window. The full window and the strip are two windows in turn, so each look
# searches again.
main_window_at_height() {
  local want=$1 id height
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Sequora$' 2>/dev/null); do
    read -r _ _ _ height < <(client_geometry "$id")
    [ "$height" -eq "$want" ] && window_settled "$id" && { window=$id; return 0; }
  done
  return 1
}

# Starts a headless weston with the given options, as an ordinary user where the test runs as
# root, as in a desktop session, with a runtime folder of its own ($runtime, which holds the
# socket sequora-wl and weston.log); $as_user runs a command as that user. On exit the program
# and weston stop and their logs go to the artifacts.
start_headless_weston() {
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    id nobody >/dev/null 2>&1 || skip "running as root and there is no user 'nobody' to run weston as"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  fi
  runtime=$(mktemp -d /tmp/sequora-wayland.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown nobody "$runtime"
  chmod 700 "$runtime"
  trap stop_headless_weston EXIT
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    weston --backend=headless-backend.so --socket=sequora-wl --idle-time=0 --log="$runtime/weston.log" "$@" &
  weston_pid=$!
}
# Sets x_display to the XWayland display that weston started with --xwayland names in its
# log; skips the check when it names none.
wait_xwayland_display() {
  x_display=""
  for _ in $(seq 50); do
    x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/weston.log" 2>/dev/null | head -n 1 || true)
    [ -n "$x_display" ] && return 0
    sleep 0.1
  done
  skip "headless weston with XWayland did not start: $(tail -n 3 "$runtime/weston.log" 2>/dev/null)"
}
stop_headless_weston() {
  stop_program || true
  if [ -n "${weston_pid:-}" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  cp "$runtime"/*.log "$artifacts/" 2>/dev/null || true
  rm -rf "$runtime"
}

# The screen's width and height.
screen_size() { xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}'; }
# True when the window's client area is this wide and high.
client_sized() {
  local width height
  read -r _ _ width height < <(client_geometry "$1")
  [ "$width" -eq "$2" ] && [ "$height" -eq "$3" ]
}
