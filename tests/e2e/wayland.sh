#!/usr/bin/env bash
# Under a Wayland session that offers XWayland, the program runs through X11 by itself (where
# the compact strip can dock), and QT_QPA_PLATFORM set by the user still wins. Runs a headless
# weston with XWayland as an ordinary user; skips, saying why, where that cannot start.
source "$(dirname "$0")/lib.sh"
program=$1

skip() { echo "SKIP: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed (scripts/deps.sh installs it)"
command -v Xwayland >/dev/null || skip "Xwayland is not installed (scripts/deps.sh installs it)"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  skip "Qt's Wayland backend is not installed (qt6-wayland)"

# Weston and the program run as an ordinary user, as in a desktop session.
start_headless_weston --xwayland
wait_xwayland_display
echo "weston: Wayland display sequora-wl, XWayland on $x_display"

# The program in the Wayland session, with the user's own QT_QPA_PLATFORM if given; the
# requests it makes to the compositor, if any, are logged.
run_in_session() {
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=sequora-wl DISPLAY="$x_display" WAYLAND_DEBUG=client \
    "$@" "$program" >"$runtime/program.log" 2>&1 &
  program_pid=$!
}
# The program's windows on XWayland, by their class. Without the test's sound server the first
# one is the no-mixer warning, which comes before the main window.
x_window() { "${as_user[@]}" env DISPLAY="$x_display" xwininfo -root -tree 2>/dev/null | grep -F '("sequora" ' | head -n 1 || true; }

run_in_session
for _ in $(seq 100); do [ -n "$(x_window)" ] && break; sleep 0.1; done
[ -n "$(x_window)" ] || fail "nothing asked: no window on XWayland ($(tail -n 3 "$runtime/program.log"))"
grep -q 'xdg_toplevel' "$runtime/program.log" && fail "nothing asked, yet a Wayland window was made"
echo "nothing asked: the window is on XWayland"
stop_program || fail "the program did not end when asked"

run_in_session QT_QPA_PLATFORM=wayland
for _ in $(seq 100); do grep -q 'xdg_toplevel@[0-9]*\.set_title(' "$runtime/program.log" && break; sleep 0.1; done
grep -q 'xdg_toplevel@[0-9]*\.set_title(' "$runtime/program.log" ||
  fail "QT_QPA_PLATFORM=wayland: no Wayland window ($(tail -n 3 "$runtime/program.log"))"
[ -z "$(x_window)" ] || fail "QT_QPA_PLATFORM=wayland, yet the window is on XWayland"
echo "QT_QPA_PLATFORM=wayland: the window is a Wayland one"
stop_program || fail "the program did not end when asked"
echo "wayland: ok"
