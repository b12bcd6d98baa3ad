#!/usr/bin/env bash
# Qt's own dialogs speak the system's language: "Apri Lista" opens Qt's file dialog, which reads
# "Apri" and "Annulla" in Italian and "Open" and "Cancel" in the C locale. The two dialogs are
# kept as screenshots and must differ (they are the same dialog but for its words).
source "$(dirname "$0")/lib.sh"
locale -a | grep -qix 'it_IT\.utf-\?8' || fail "the Italian locale is missing (scripts/deps.sh makes it)"

picture_steady() {
  import -window "$1" "$2.before.png" 2>/dev/null || return 1
  sleep 0.2
  import -window "$1" "$2" 2>/dev/null || return 1
  [ "$(compare -metric AE "$2.before.png" "$2" null: 2>&1 || true)" = 0 ]
}
dialog_in() {
  local language=$1 shot=$artifacts/language-$2.png
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$language" "$program" >"$artifacts/program.log" 2>&1 &
  program_pid=$!
  local window dialog
  window=$(wait_window Sequora)
  wait_settled "$window"
  # "Apri Lista Esecuzione": the fourth button of the left panel, below the title strip.
  xdotool mousemove --window "$window" 27 110 click 1
  dialog=$(wait_window "Apri Lista")
  wait_settled "$dialog"
  # The dialog fills its folder view in its own time: the picture is taken once two looks in a
  # row see the same.
  wait_until 10 picture_steady "$dialog" "$shot" || fail "the dialog's picture did not settle"
  echo "screenshot: $shot" >&2
  xdotool windowactivate --sync "$dialog" key Escape
  wait_until 10 window_gone "Apri Lista" || fail "Escape did not close the dialog"
  stop_program || fail "the program did not end when asked"
  echo "$shot"
}

program=$1
trap stop_program EXIT
italian=$(dialog_in it_IT.UTF-8 italian)
english=$(dialog_in C english)
if [ "$(identify -format '%wx%h' "$italian")" = "$(identify -format '%wx%h' "$english")" ]; then
  differing=$(compare -metric AE "$italian" "$english" null: 2>&1 || true)
  echo "pixels that differ: $differing"
  [ "${differing%%.*}" -gt 200 ] || fail "the file dialog reads the same in Italian and in English"
fi
echo "language: ok"
