# Helpers for the whole-program checks: start the program under the test X server, find its
# window, read geometry, take screenshots.
set -euo pipefail

[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display (run through scripts/test.sh)"; exit 77; }
artifacts=${SEQUORA_ARTIFACTS:-/tmp/sequora-artifacts}
mkdir -p "$artifacts"
program_pid=""

fail() { echo "FAIL: $*" >&2; exit 1; }

start_program() {
  "$@" >"$artifacts/program.log" 2>&1 &
  program_pid=$!
  trap 'kill $program_pid 2>/dev/null || true' EXIT
}

# The program's visible top-level window with the given title.
wait_window() {
  local title=$1 id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window titled $title"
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
