#!/usr/bin/env bash
# The compact strip under weston, as the README promises it: through XWayland (the program's
# own choice in a Wayland session) the switch docks a borderless 55-pixel strip along the
# bottom of the screen at its full width, as on X11; with Qt's Wayland backend the strip is a
# 55-pixel window wherever the compositor places it. No full-size window is left where the
# strip should be. The headless compositor takes no pointer or keys, so the switch is asked
# for by pressing "Riduci a pannello" through AT-SPI, in the session's own bus.
source "$(dirname "$0")/lib.sh"
program=$1

skip() { echo "SKIP: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed (scripts/deps.sh installs it)"
command -v Xwayland >/dev/null || skip "Xwayland is not installed (scripts/deps.sh installs it)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing (scripts/deps.sh installs it)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is missing (scripts/deps.sh installs it)"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  skip "Qt's Wayland backend is not installed (qt6-wayland)"

start_headless_weston --xwayland
wait_xwayland_display

# What the user does in the session: start the program and ask for the strip.
cat >"$runtime/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -euo pipefail
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
"$PROGRAM" >"$XDG_RUNTIME_DIR/program.log" 2>&1 &
pid=$!
reader="/usr/bin/python3 $READER $pid"
for _ in $(seq 100); do
  table=$($reader table 2>/dev/null || true)
  if grep -qP '^push button\tRiduci a pannello\tPress\tshowing' <<<"$table"; then
    $reader press "Riduci a pannello"
    echo "pressed"
    break
  fi
  grep -qP '^push button\tOK\tPress' <<<"$table" && $reader press OK
  sleep 0.1
done
for _ in $(seq 300); do [ -e "$DONE" ] && break; sleep 0.1; done
kill "$pid"
wait "$pid" 2>/dev/null || true
SESSION
chmod 755 "$runtime/session.sh"
in_session() {
  rm -f "$runtime/done" "$runtime/session.log" "$runtime/program.log"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=sequora-wl DISPLAY="$x_display" WAYLAND_DEBUG=client \
    PROGRAM="$program" READER="$(cd "$(dirname "$0")" && pwd)/accessibility.py" DONE="$runtime/done" "$@" \
    dbus-run-session -- "$runtime/session.sh" >"$runtime/session.log" 2>&1 &
  session_pid=$!
}
end_session() {
  touch "$runtime/done"
  wait "$session_pid" 2>/dev/null || true
}
on_x() { "${as_user[@]}" env DISPLAY="$x_display" "$@"; }
pressed() { grep -qs '^pressed' "$runtime/session.log"; }

# Through XWayland: the program's shown windows, as "width height x y" of their client areas.
shown_x_windows() {
  local id
  for id in $(on_x xwininfo -root -tree 2>/dev/null | grep -F '"Sequora": ("sequora"' | awk '{print $1}'); do
    on_x xwininfo -id "$id" 2>/dev/null | grep -q IsViewable || continue
    on_x xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
      /^  Width/{w=$NF} /^  Height/{h=$NF} END{print w, h, x, y, id}' id="$id"
  done
}
read -r screen_w screen_h < <(on_x xwininfo -root | awk '/^  Width/{w=$NF} /^  Height/{h=$NF} END{print w, h}')
strip_docked() {
  local windows
  windows=$(shown_x_windows)
  [ "$(wc -l <<<"$windows")" -eq 1 ] && grep -q "^$screen_w 55 0 $((screen_h - 55)) " <<<"$windows"
}
in_session
wait_until 30 pressed || fail "XWayland: the toggle could not be pressed ($(tail -n 3 "$runtime/session.log"))"
wait_until 10 strip_docked || fail "XWayland: no strip docked at the bottom: $(shown_x_windows | tr '\n' ';') on ${screen_w}x$screen_h"
strip=$(shown_x_windows | awk '{print $5}')
on_x xprop -id "$strip" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x1, 0x0,' || fail "XWayland: the strip asks for a frame"
echo "XWayland: the strip is $(shown_x_windows | head -n 1 | awk '{print $1 "x" $2 " at " $3 "," $4}') on a ${screen_w}x$screen_h screen, borderless"
end_session

# Qt's Wayland backend: the surfaces' sizes, as the program reports them to the compositor.
geometries() { grep -o 'xdg_surface@[0-9]*\.set_window_geometry(0, 0, [0-9]*, [0-9]*)' "$runtime/program.log" | sed 's/.*(0, 0, //; s/)//; s/,//'; }
last_size() { geometries | tail -n 1; }
strip_shown() { local w h; read -r w h < <(last_size); [ "${h:-0}" -eq 55 ] && [ "$w" -gt 409 ]; }
# Asked for with QT_QPA_PLATFORM, and chosen by Qt where there is no X display at all.
for asked in QT_QPA_PLATFORM=wayland DISPLAY=; do
  in_session "$asked"
  wait_until 30 pressed || fail "$asked: the toggle could not be pressed ($(tail -n 3 "$runtime/session.log"))"
  wait_until 10 strip_shown || fail "$asked: no 55-pixel strip; window sizes: $(geometries | tr '\n' ';')"
  sleep 0.5   # a full-size window made after the strip would show here
  strip_shown || fail "$asked: a full-size window followed the strip: $(geometries | tr '\n' ';')"
  grep -q 'xdg_toplevel' "$runtime/program.log" || fail "$asked: the window is not a Wayland one"
  echo "Wayland ($asked): window sizes $(geometries | tr '\n' ';')"
  end_session
done
echo "waylandstrip: ok"
