#!/usr/bin/env bash
# The command line as users meet it: --help and --version answer and end with status 0 without
# a display (no window is made); an unknown option, or one of Qt's own without its value, is
# named and ends with status 1; after "--" a name that begins with a dash is a file, and Qt's
# own options still choose as before.
source "$(dirname "$0")/lib.sh"
version=$(sed -n 's/^project(Sequora VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")

# Arguments | status | what standard output starts with | what standard error holds
cases=(
  "--help|0|Usage: sequora [OPTION]... [--] [FILE]...|"
  "-h|0|Usage: sequora [OPTION]... [--] [FILE]...|"
  "--version|0|Sequora $version|"
  "--help --bogus|0|Usage: sequora|"
  "--bogus|1||sequora: unknown option '--bogus'"
  "-x clip.avi|1||sequora: unknown option '-x'"
  "clip.avi --versione|1||sequora: unknown option '--versione'"
  "-platform|1||sequora: option '-platform' needs a value"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments want_status want_out want_err <<<"$case"
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$1" $arguments \
    >"$artifacts/cli.out" 2>"$artifacts/cli.err" </dev/null || status=$?
  [ "$status" -eq "$want_status" ] ||
    fail "sequora $arguments ended with $status, not $want_status: $(cat "$artifacts/cli.err")"
  if [ -n "$want_out" ]; then
    head -n 1 "$artifacts/cli.out" | grep -qF -- "$want_out" ||
      fail "sequora $arguments printed '$(head -n 1 "$artifacts/cli.out")', not '$want_out'"
  else
    [ ! -s "$artifacts/cli.out" ] || fail "sequora $arguments printed: $(cat "$artifacts/cli.out")"
  fi
  if [ -n "$want_err" ]; then
    grep -qF -- "$want_err" "$artifacts/cli.err" || fail "sequora $arguments said: $(cat "$artifacts/cli.err")"
  else
    [ ! -s "$artifacts/cli.err" ] || fail "sequora $arguments said: $(cat "$artifacts/cli.err")"
  fi
done
# The help names what to open and the keys.
for topic in "list file" "Ctrl+O" "Space plays and pauses"; do
  grep -qF "$topic" <(env -u DISPLAY "$1" --help) || fail "the help does not mention $topic"
done

# A file named like an option, after "--", with one of Qt's options before it: it plays.
clip="$artifacts/-dash clip.avi"
ffmpeg -v error -y -f lavfi -i testsrc=duration=10:size=160x120:rate=25 -c:v mpeg4 "$clip"
start_program "$1" -platform xcb -- "$clip"
wait_window Sequora >/dev/null
wait_any_window "-dash clip.avi" >/dev/null
stop_program || fail "the program did not end when asked"
echo "commandline: ok"
