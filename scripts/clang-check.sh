#!/usr/bin/env bash
# Reads every program source (src/) with clang as well, with the flags the build compiles it
# with (the build folder's compile_commands.json), checking syntax and types only: code that
# one compiler takes and the other refuses fails here. Argument: the build folder (default
# build). Exits non-zero on any error, and on any warning where the build makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "no $commands: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2; exit 1; }
clang=$(command -v clang++-14 || command -v clang++ || true)
[ -n "$clang" ] || { echo "clang++ is missing (scripts/deps.sh test installs it)" >&2; exit 1; }

# One shell command per program source: the build's own command run by clang, with no output.
python3 - "$commands" "$PWD/src/" "$clang" >"$build/clang-check.commands" <<'PY'
import json, shlex, sys
commands, source_root, clang = sys.argv[1:]
for entry in json.load(open(commands)):
    if not entry["file"].startswith(source_root):
        continue
    words = shlex.split(entry["command"])
    words = [w for w in words if w != "ccache" and not w.endswith("/ccache")]
    out = []
    skip = False
    for w in words[1:]:
        if skip:
            skip = False
        elif w in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif w not in ("-c", "-MD", "-MMD"):
            out.append(w)
    line = "cd %s && %s -fsyntax-only %s" % (shlex.quote(entry["directory"]), shlex.quote(clang),
                                            " ".join(shlex.quote(w) for w in out))
    print(line.replace("\0", ""), end="\0")
PY
count=$(tr -cd '\0' <"$build/clang-check.commands" | wc -c)
# Two at a time, as the build runs; every failure is reported before the pass fails.
if xargs -0 -P2 -n1 bash -c <"$build/clang-check.commands"; then
  echo "clang: $count program sources read without an error"
else
  echo "clang: a program source failed (above)" >&2
  exit 1
fi
