#!/usr/bin/env bash
# List files from anywhere: an endless device and a FIFO handed over at start are refused at
# once, each with its error box, and a request to end is acted on while an error box is still
# open (before the event loop has run).
source "$(dirname "$0")/lib.sh"

ln -sfn /dev/zero "$artifacts/endless.le"
rm -f "$artifacts/pipe.le"
mkfifo "$artifacts/pipe.le"
trap 'stop_program; rm -f "$artifacts/endless.le" "$artifacts/pipe.le"' EXIT

"$1" "$artifacts/endless.le" "$artifacts/pipe.le" >"$artifacts/program.log" 2>&1 &
program_pid=$!
box=$(wait_error_box "the endless device")
wait_settled "$box"
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 50); do [ "$(error_boxes | head -n 1)" != "$box" ] && break; sleep 0.1; done
wait_error_box "the FIFO" >/dev/null
screenshot listfiles-error
stop_program || fail "the program did not end when asked while an error box was open"
echo "listfiles: ok"
