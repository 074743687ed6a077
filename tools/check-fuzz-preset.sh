#!/usr/bin/env bash
# Checks that the fuzz preset's every unit still compiles with its compiler (clang), which rejects
# code that GCC takes: configures the preset into WORK, then runs each of its compile commands with
# -fsyntax-only (parsing and templates, no code: a fraction of building the preset).
# usage: check-fuzz-preset.sh SOURCE_DIR WORK_DIR [JOBS]; exit 77 when clang-14 is not installed.
set -euo pipefail
source_dir=$(realpath "$1")
work=$(realpath -m "$2")
jobs=${3:-$(nproc)}

if ! command -v clang++-14 >/dev/null; then
  echo "clang++-14 is not installed (scripts/install-deps.sh installs it): the fuzz preset is not checked"
  exit 77
fi

mkdir -p "$work/check"
# Configured without a compiler cache: nothing is compiled through it, and its launcher would
# stand first in every command.
if ! (cd "$source_dir" && CCACHE_DISABLE=1 cmake --preset fuzz -B "$work/preset" -DCMAKE_CXX_COMPILER_LAUNCHER= \
        -DCMAKE_C_COMPILER_LAUNCHER= >"$work/configure.log" 2>&1); then
  cat "$work/configure.log"
  echo "the fuzz preset does not configure"
  exit 1
fi

# One edge per source (a source that several programs compile alike, once), from the preset's
# compile_commands.json as CMake writes it: one "key": "value" line per member.
awk '
  function unescape(s) { gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
  function value(line) { sub(/^[^:]*: "/, "", line); sub(/",?$/, "", line); return unescape(line) }
  BEGIN { print "rule check\n  command = (cd $dir && $cmd -fsyntax-only) && touch $out\n  description = clang -fsyntax-only $src\n" }
  /^  "directory": / { dir = value($0) }
  /^  "command": /   { cmd = value($0) }
  /^  "file": /      {
    file = value($0)
    if (file in seen) next
    seen[file] = 1
    sub(/ -o [^ ]+/, "", cmd)
    gsub(/\$/, "$$", cmd); gsub(/\$/, "$$", dir)
    printf "build unit%d.ok: check\n  dir = %s\n  cmd = %s\n  src = %s\n", ++n, dir, cmd, file
  }
' "$work/preset/compile_commands.json" >"$work/check/build.ninja"

rm -f "$work/check/"*.ok
ninja -C "$work/check" -j "$jobs" -k 0 --quiet
echo "the fuzz preset's $(ls "$work/check/"*.ok | wc -l) units compile with clang++-14"
