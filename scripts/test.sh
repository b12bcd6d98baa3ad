#!/usr/bin/env bash
# Builds Sequora with its tests, reads the program's sources with clang as well, starts the
# servers the tests use (an X server with a window manager, a PulseAudio server with a null
# sink), runs every test (or those the arguments pick, which go to ctest) and stops the servers
# again.
#
# --sanitize (first argument): builds with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ instead and runs the suite there. Every process writes its reports to
# build-sanitize/sanitizer-logs/ (also the program the whole-program checks start); they are
# shown at the end, and any report fails the run. Leaks inside system libraries are suppressed
# by tests/sanitize/lsan.supp, which says why for each.
#
# --thread (first argument): builds with ThreadSanitizer into build-thread/ and runs the unit
# tests and the whole-program checks that drive the helper threads (or the tests the further
# arguments pick). Reports go to build-thread/sanitizer-logs/ as above; races inside libraries
# that are not built with ThreadSanitizer are suppressed by tests/sanitize/tsan.supp, which says
# why for each, and any other report fails the run. CI does not run it (it takes long).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
# Builds into $build with the sanitizers named (further arguments go to cmake) and makes the
# folder for their reports, $logs.
sanitized_build() {
  local flags="-fsanitize=$1 -fno-omit-frame-pointer"
  shift
  scripts/deps.sh run build test
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEQUORA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@" >/dev/null
  cmake --build "$build" -j"$(nproc)"
  logs=$PWD/$build/sanitizer-logs
  rm -rf "$logs"
  mkdir -p "$logs"
}
if [ "${1:-}" = "--thread" ]; then
  shift
  build=build-thread
  sanitized_build thread -DSEQUORA_FUZZERS=OFF
  # Open to every user: tests that drop privileges in a child write their reports here too.
  chmod 1777 "$logs"
  # Tests fork children that start threads (death tests, helpers), which the sanitizer allows
  # when asked.
  export TSAN_OPTIONS="suppressions=$PWD/tests/sanitize/tsan.supp:log_path=$logs/tsan:log_exe_name=1:second_deadlock_stack=1:die_after_fork=0"
  case " $* " in
    *" -R"* | *" -E"* | *" -L"* | *" -I"*) ;;
    # Unless the arguments pick tests: the unit tests, and the whole-program checks whose work
    # runs on helper threads (list files read on their own thread, files' first bytes read
    # ahead, engines let go, the mixer's start). awkwardlists is left out: it takes the open
    # dialog's going for the end of a list's load, which at the sanitizer's pace comes before a
    # 10 MB line has been read.
    *) set -- "$@" -R '_test$|^e2e_(engineending|stalledfiles|stalledlists|stalledmixer|listfiles|gapless|soundrestart)$' ;;
  esac
elif [ "${1:-}" = "--sanitize" ]; then
  shift
  build=build-sanitize
  sanitized_build address,undefined
  export ASAN_OPTIONS=detect_leaks=1:log_path=$logs/asan:log_exe_name=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=$logs/ubsan:log_exe_name=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0
else
  # The CI path: a warning fails the build, and the program's sources are read by clang as
  # well, with the same flags (syntax and types only), so that both compilers take them.
  scripts/deps.sh run build test
  scripts/build.sh -DSEQUORA_WERROR=ON
  scripts/clang-check.sh build
fi

set +e
scripts/with-servers.sh ctest --test-dir "$build" --output-on-failure -j2 "$@"
status=$?
set -e
if [ "$build" = build-sanitize ]; then
  # A report counts unless all it holds is indirect leaks allocated by code that was unloaded
  # before the check (Mesa's GL driver, which the media engine unloads when its video window
  # closes): LeakSanitizer can name neither that code nor a suppression for it, and such
  # blocks hang off a suppressed leak of a system library. A leak of ours has a frame it can
  # name, and a leaked cycle of ours is allocated by code that is still there.
  only_unloaded_code() {
    ! grep -qE 'ERROR: AddressSanitizer|runtime error' "$1" && awk '
      function finish() { if (!indirect || named) ours = 1 }
      /^(Direct|Indirect) leak/ { if (open) finish(); open = 1; indirect = ($1 == "Indirect"); named = 0; next }
      open && /^    #[0-9]+ / { if ($1 != "#0" && $0 !~ /\(<unknown module>\)$/) named = 1; next }
      open && /^$/ { finish(); open = 0 }
      END { if (open) finish(); exit ours ? 1 : 0 }' "$1"
  }
  for log in "$logs"/*; do
    [ -s "$log" ] || continue
    if only_unloaded_code "$log"; then
      echo "== sanitizer report (indirect leaks in unloaded system code, not counted): $(basename "$log")"
      grep -E '^(Direct|Indirect) leak|SUMMARY' "$log"
      continue
    fi
    echo "== sanitizer report: $(basename "$log")"
    cat "$log"
    status=1
  done
  [ "$status" -eq 0 ] && echo "sanitizers: no reports of ours"
elif [ "$build" = build-thread ]; then
  for log in "$logs"/*; do
    [ -s "$log" ] || continue
    echo "== ThreadSanitizer report: $(basename "$log")"
    cat "$log"
    status=1
  done
  [ "$status" -eq 0 ] && echo "ThreadSanitizer: no reports"
fi
exit "$status"
