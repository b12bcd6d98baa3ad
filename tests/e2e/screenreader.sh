#!/usr/bin/env bash
# The Orca screen reader over the running window, as a blind user meets it: Tab from the list
# to the position slider and the volume track bar, whose names, roles and values Orca speaks as
# the focus reaches them, arrow keys whose new values it speaks, and the about box, which it
# speaks as a dialog. What Orca would say is read from its debug log ("SPEECH OUTPUT" lines),
# so no sound card or voice is needed.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
command -v orca >/dev/null || { echo "SKIP: orca is not installed (scripts/deps.sh installs it)"; exit 77; }

# Orca keeps its settings under a home of the test's own.
export HOME=$artifacts/screenreader-home
rm -rf "$HOME"
mkdir -p "$HOME"
spoken=$artifacts/orca-debug.log
: >"$spoken"

# What Orca said, one line each, in order.
said() { sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)' *{'established.*/\1/p" "$spoken"; }
# Waits until Orca has said a line that matches the pattern after the first SKIP lines.
heard() { said | tail -n +"$(( $1 + 1 ))" | grep -E "$2" >/dev/null; }
expect_said() {
  local skip=$1 pattern=$2
  wait_until 20 heard "$skip" "$pattern" || {
    echo "Orca said:"; said
    fail "Orca never said /$pattern/"
  }
}
# Presses a key once Orca has settled on what it said last.
press() {
  local before
  before=$(said | wc -l)
  xdotool key "$1"
  echo "$before"
}

# The screen reader runs first, as on a desktop where it is on; then the program starts.
# Orca writes its debug lines to a file in blocks, but line by line to a terminal: it writes
# them to the terminal that `script` gives it, which copies them to the log as they come.
script -qfec "orca --replace -u '$HOME/orca' --debug-file /dev/stdout" "$spoken" >/dev/null 2>&1 &
orca_pid=$!
trap 'kill $orca_pid 2>/dev/null || true; stop_program' EXIT
expect_said 0 "^Screen reader on"
start_program "$1"
window=$(wait_window Sequora)
wait_settled "$window"
wait_focused "$window"
# Orca has found the window and the list that has the focus.
expect_said 0 "^Sequora frame"
expect_said 0 "^Lista Esecuzione Video"
n=$(press Tab)
expect_said "$n" "^Posizione slider 0"
n=$(press End)
expect_said "$n" "^100$"
n=$(press Tab)
expect_said "$n" "^Volume slider [0-9]+"
n=$(press Left)
expect_said "$n" "^[0-9]+$"
n=$(press Tab)
expect_said "$n" "^Lista Esecuzione Video"
# Through the Tab round the window was active whenever Orca looked.
grep -a "lacks state active" "$spoken" && fail "Orca found the window without the active state"
n=$(press F1)
expect_said "$n" "^Informazioni su Sequora dialog"
n=$(press space)
expect_said "$n" "^(Sequora frame|Lista Esecuzione Video)"
echo "Orca said, through the Tab round:"
said | tee "$artifacts/orca-said.txt"
kill "$orca_pid" 2>/dev/null || true
wait "$orca_pid" 2>/dev/null || true
stop_program || fail "the program did not end when asked"
echo "screenreader: ok"
