#!/usr/bin/env bash
# Awkward list files load and leave the window answering: a list of one 10 MB line and a list
# of 100,000 paths ending in LF alone (one entry by the format) are loaded through "Apri Lista";
# right after each load a click on "Salva Lista Esecuzione" is answered (its dialog opens) within
# 2 s, and the save writes both entries back byte for byte, although the one-line file was
# emptied right after it was loaded.
source "$(dirname "$0")/lib.sh"

one_line=$artifacts/una-riga.le
lf=$artifacts/find.le
saved=$artifacts/awkward-saved
rm -f "$saved.le"
{ printf '/home/utente/Video/citt\303\240 caff\350/'; head -c 10000000 < <(yes 'cartella con un nome lungo') | tr '\n' '/'
  printf 'clip.avi\r\n'; } >"$one_line"
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "/home/utente/Video/clip numero %06d.avi\n", i }' >"$lf"
trap 'stop_program; rm -f "$one_line" "$lf" "$saved.le" "$artifacts/una-riga-kept.le"' EXIT

start_program "$1"
window=$(wait_window Sequora)
wait_settled "$window"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Clicks a button of the left panel and prints the milliseconds until its dialog is shown.
# A click right after the file dialog closed used to be lost now and then: the dialog's list of
# completions, still open, held the pointer and took the click to close itself. The program
# closes that list with the dialog now. Should a click still be lost, a user would click again,
# and so does the check, once, after 1 s, saying so: the time printed still counts from the
# first click.
click_until_dialog() {
  local y=$1 title=$2 start id tries
  start=$(now_ms)
  for tries in 1 2; do
    xdotool mousemove --window "$window" 27 "$y" click 1
    for _ in $(seq $((tries == 1 ? 50 : 250))); do
      id=$(xdotool search --all --onlyvisible --pid "$program_pid" --name "^${title}\$" 2>/dev/null | head -n 1 || true)
      [ -n "$id" ] && { echo $(( $(now_ms) - start )); return; }
      sleep 0.02
    done
    [ "$tries" -eq 1 ] && echo "the first click on the button of $title was lost: clicking again" >&2
  done
  fail "no $title dialog 6 s after the first click"
}
# Loads a list through "Apri Lista": the path typed into the dialog, then Return. The load has
# ended when the dialog is gone from the screen: the window takes it down as the load ends.
# Prints the milliseconds from the Return to then.
load_list() {
  local start id
  click_until_dialog 110 "Apri Lista" >/dev/null
  id=$(wait_window "Apri Lista")
  wait_settled "$id"
  wait_focused "$id"
  xdotool type --delay 2 "$1"
  # The dialog's completion list opens in its own time after the typing and may swallow a
  # Return; no sign tells when it has, so the Return comes a moment later as it always has.
  sleep 0.3
  start=$(now_ms)
  xdotool key Return
  for _ in $(seq 500); do
    id=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Apri Lista$' 2>/dev/null | head -n 1 || true)
    [ -z "$id" ] && { echo $(( $(now_ms) - start )); return; }
    sleep 0.02
  done
  fail "loading $1 still went on 10 s after the Return"
}

kept=$artifacts/una-riga-kept.le
cp "$one_line" "$kept"
for list in "$one_line" "$lf"; do
  loaded=$(load_list "$list")
  # Another program empties the list file just loaded, as a shell's ">" does: the list keeps
  # its entries, and the program goes on.
  if [ "$list" = "$one_line" ]; then : >"$one_line"; fi
  # The click is the user's next one: on the window that has the keyboard back from the dialog.
  wait_focused "$window"
  answer=$(click_until_dialog 134 "Salva")
  echo "$(basename "$list"): loaded in $loaded ms; a click answered $answer ms later"
  [ "$answer" -le 2000 ] || fail "the window answered a click $answer ms after loading $(basename "$list")"
  [ "$list" = "$lf" ] || { xdotool key Escape; wait_until 10 window_gone Salva || fail "Escape did not close Salva"; }
done
screenshot awkwardlists
dialog=$(wait_window Salva)
wait_settled "$dialog"
wait_focused "$dialog"
xdotool type --delay 5 "$saved"
xdotool key Return
expected=$(( $(stat -c %s "$kept") + $(stat -c %s "$lf") + 2 ))
for _ in $(seq 50); do [ -s "$saved.le" ] && [ "$(stat -c %s "$saved.le")" -ge "$expected" ] && break; sleep 0.1; done
# The saved list is the 10 MB line with its CR LF, then the LF list whole with CR LF added.
cmp "$saved.le" <(cat "$kept" "$lf"; printf '\r\n') || fail "the saved list differs from the entries loaded"
stop_program || fail "the program did not end when asked"
echo "awkwardlists: ok"
