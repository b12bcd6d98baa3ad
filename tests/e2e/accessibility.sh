#!/usr/bin/env bash
# The main window as a screen reader finds it over AT-SPI, on a session bus of the test's own
# with the accessibility bus switched on as a screen reader switches it on: a table of every
# control's name, role and actions, checked against the names the user sees, and presses of
# "Stop", "Play" and "successivo" through the tree while a list plays (read back through the
# desktop's media controls and the clip counter), and a seek by setting the slider's value.
source "$(dirname "$0")/lib.sh"
if [ -z "${SEQUORA_OWN_BUS:-}" ]; then
  SEQUORA_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
# The system's Python, where Debian installs pyatspi.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (scripts/deps.sh installs it)"
command -v playerctl >/dev/null || fail "playerctl is missing (scripts/deps.sh installs it)"
reader="$python $(dirname "$0")/accessibility.py"

# What a screen reader does first: it turns the accessibility bus on for every program.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null

list=$artifacts/accessibility.le
: >"$list"
for name in Uno Due Tre; do
  ffmpeg -v error -y -f lavfi -i testsrc=duration=30:size=160x120:rate=25 \
    -f lavfi -i sine=frequency=440:duration=30 -c:v mpeg4 -c:a pcm_s16le -shortest "$artifacts/$name.avi"
  printf '%s\r\n' "$artifacts/$name.avi" >>"$list"
done

start_program "$1" "$list"
wait_window Sequora >/dev/null
expect_status Stopped
$reader "$program_pid" press Play
expect_status Playing

table=$artifacts/accessibility-table.txt
$reader "$program_pid" table >"$table"
echo "role / name / actions / states / value:"
cat "$table"
# One row per control the user sees: its name, its role and whether it can be pressed.
while IFS='|' read -r name role action; do
  grep -qP "^${role}\t\Q${name}\E\t${action}\t" "$table" ||
    fail "no $role named '$name' with action '$action'"
done <<'ROWS'
Play|push button|Press
Pausa|push button|Press
Stop|push button|Press
Indietro|push button|Press
Avanti|push button|Press
precedente|push button|Press
successivo|push button|Press
Apri File Video|push button|Press
Aggiungi Video Alla lista Esecuzione|push button|Press
Apri Lista Esecuzione|push button|Press
Salva Lista Esecuzione|push button|Press
Sposta su|push button|Press
Sposta giu|push button|Press
elimina|push button|Press
cancella|push button|Press
Volume ON|push button|Press
Riduci a pannello|push button|Press
Chiudi|push button|Press
Info...|push button|Press
Volume|slider|[^\t]*
Posizione|slider|[^\t]*
Lista Esecuzione Video|[^\t]+|[^\t]*
Contatore clip|[^\t]+|[^\t]*
ROWS
grep -P "^slider\tPosizione\t" "$table" | grep -qP "\t[0-9.e+]+ of 0\.\.[0-9.e+]+$" || fail "the position slider reports no range"
grep -P "^slider\tVolume\t" "$table" | grep -qP "\t[0-9.e+]+ of 0\.\.65535$" || fail "the volume reports no value"
# The mute pair: "Volume ON" shows and is not checked, the hidden "Volume OFF" would be.
grep -qP "^push button\tVolume ON\tPress\tshowing\t" "$table" || fail "Volume ON does not show unchecked"
grep -qP "^push button\tVolume OFF\tPress\tchecked\t" "$table" || fail "Volume OFF does not report the muted setting"

$reader "$program_pid" press Stop
expect_status Stopped
$reader "$program_pid" press Play
expect_status Playing
$reader "$program_pid" press successivo
for _ in $(seq 50); do
  [ "$(playerctl -p sequora metadata xesam:title 2>/dev/null || true)" = Due.avi ] && break
  sleep 0.1
done
[ "$(playerctl -p sequora metadata xesam:title)" = Due.avi ] || fail "successivo did not move to the second clip"
expect_status Playing
counter=$($reader "$program_pid" describe "Contatore clip")
[ "$counter" = "Clip 2/3" ] || fail "the counter reads '$counter' after successivo"

# A position set on the slider seeks, as a drag of its thumb does.
$reader "$program_pid" set Posizione 20000
for _ in $(seq 50); do
  position=$(playerctl -p sequora position 2>/dev/null || echo 0)
  [ "${position%.*}" -ge 20 ] && break
  sleep 0.1
done
echo "position after the set: $position s"
[ "${position%.*}" -ge 20 ] && [ "${position%.*}" -le 25 ] || fail "the slider's value did not seek"
expect_status Playing
stop_program || fail "the program did not end when asked"
echo "accessibility: ok"
