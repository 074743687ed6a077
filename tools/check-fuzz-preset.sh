#!/usr/bin/env bash
# Checks that the fuzz preset's every unit still compiles with its compiler (clang), which rejects
# code that GCC takes: configures the preset into WORK, then runs each of its compile commands with
# -fsyntax-only (parsing and templates, no code: a fraction of building the preset).
# A unit is checked again only when it or a header it includes changed since it last passed (clang
# writes what it read, ninja keeps it). The fuzz targets, one program each in the preset, are checked
# in units of the preset's unity batch size, the way the replay program compiles them (entry points
# renamed after their target), instead of parsing the engine's headers once a target.
# The standard headers the units include most are parsed once for each set of flags, into a
# precompiled header every unit of those flags is checked with (a third of the check's time).
# usage: check-fuzz-preset.sh SOURCE_DIR WORK_DIR [JOBS]; exit 77 when clang-14 is not installed.
set -euo pipefail
source_dir=$(realpath "$1")
work=$(realpath -m "$2")
jobs=${3:-$(nproc)}

if ! command -v clang++-14 >/dev/null; then
  echo "clang++-14 is not installed (scripts/install-deps.sh installs it): the fuzz preset is not checked"
  exit 77
fi

check=$work/check
mkdir -p "$check/units"
# Configured afresh, so that a default the project changed since (a batch size) is not kept from an
# earlier cache; without a compiler cache: nothing is compiled through it, and its launcher would
# stand first in every command.
if ! (cd "$source_dir" && CCACHE_DISABLE=1 cmake --fresh --preset fuzz -B "$work/preset" \
        -DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER= >"$work/configure.log" 2>&1); then
  cat "$work/configure.log"
  echo "the fuzz preset does not configure"
  exit 1
fi
batch=$(sed -n 's/^Q_UNITY_BATCH_SIZE:STRING=//p' "$work/preset/CMakeCache.txt")
grep -q '^Q_UNITY_BUILD:BOOL=ON$' "$work/preset/CMakeCache.txt" || batch=1

# The precompiled standard headers (written only when the list changed, so that ninja sees it).
mkdir -p "$check/pch"
printf '#include <%s>\n' algorithm array atomic bit cassert cctype cerrno cfloat chrono cinttypes climits \
    cmath concepts cstdarg cstddef cstdint cstdio cstdlib cstring ctime functional initializer_list iterator \
    limits map memory mutex new numbers set string string_view thread type_traits unordered_map \
    unordered_set utility vector >"$check/pch/standard.h.new"
cmp -s "$check/pch/standard.h.new" "$check/pch/standard.h" || mv "$check/pch/standard.h.new" "$check/pch/standard.h"
rm -f "$check/pch/standard.h.new"

# One edge per source (a source that several programs compile alike, once), from the preset's
# compile_commands.json as CMake writes it: one "key": "value" line per member. A fresh configure
# rewrites every unity unit, so each is checked through a copy that changes only with its text.
# Units and copies are written only when their text changed, so that ninja sees what did.
awk -v check="$check" -v batch="$batch" -v source="$source_dir" '
  function unescape(s) { gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
  function value(line) { sub(/^[^:]*: "/, "", line); sub(/",?$/, "", line); return unescape(line) }
  function update(from, to) { system("cmp -s \"" from "\" \"" to "\" || cp \"" from "\" \"" to "\"") }
  function edge(name, dir, cmd, src,   flags, pch) {
    sub(/ -o [^ ]+/, "", cmd)
    gsub(/\$/, "$$", cmd); gsub(/\$/, "$$", dir)
    # One precompiled header for each set of flags (the command without its source).
    flags = cmd; sub(/ -c [^ ]+$/, "", flags)
    if (!(flags in pchs)) {
      pchs[flags] = "pch/flags" pch_count++ ".pch"
      printf "build %s: pch %s/pch/standard.h\n  dir = %s\n  cmd = %s\n", pchs[flags], check, dir, flags
    }
    pch = pchs[flags]
    printf "build units/%s.ok: check | %s\n  dir = %s\n  cmd = %s\n  src = %s\n  pch = %s/%s\n", name, pch, dir, cmd, src, check, pch
  }
  function flush_fuzz(   unit) {
    if (fuzz_count == 0) return
    unit = check "/units/fuzz_unit" fuzz_units ".cpp"
    printf "%s", fuzz_text >(unit ".new")
    close(unit ".new")
    update(unit ".new", unit)
    system("rm -f \"" unit ".new\"")
    cmd = fuzz_cmd
    sub(/ -c [^ ]+$/, " -c " unit, cmd)
    edge("fuzz_unit" fuzz_units, fuzz_dir, cmd, unit)
    fuzz_units++; fuzz_count = 0; fuzz_text = ""
  }
  BEGIN {
    fuzz_units = 0; fuzz_count = 0
    pch_count = 0
    print "rule pch\n  command = cd $dir && $cmd -x c++-header " check "/pch/standard.h -o " check "/$out -MD -MF " check "/$out.d -MT $out\n  depfile = $out.d\n  deps = gcc\n  description = clang standard headers $out\n"
    print "rule check\n  command = (cd $dir && $cmd -include-pch $pch -fsyntax-only -MD -MF " check "/$out.d -MT $out) && touch $out\n  depfile = $out.d\n  deps = gcc\n  description = clang -fsyntax-only $src\n"
  }
  /^  "directory": / { dir = value($0) }
  /^  "command": /   { cmd = value($0) }
  /^  "file": /      {
    file = value($0)
    if (file in seen) next
    seen[file] = 1
    if (file ~ /\/fuzz\/[A-Za-z0-9_]+Fuzz\.cpp$/) {
      target = file; sub(/^.*\//, "", target); sub(/\.cpp$/, "", target)
      if (fuzz_count == 0) { fuzz_cmd = cmd; fuzz_dir = dir }
      fuzz_text = fuzz_text "#define LLVMFuzzerTestOneInput qFuzzEntry_" target "\n#define LLVMFuzzerInitialize qFuzzStart_" target \
                  "\n#include \"" file "\"\n#undef LLVMFuzzerTestOneInput\n#undef LLVMFuzzerInitialize\n"
      if (++fuzz_count == batch) flush_fuzz()
      next
    }
    name = file
    if (index(name, source "/") == 1) name = substr(name, length(source) + 2)
    sub(/^.*\/CMakeFiles\//, "", name); gsub(/[^A-Za-z0-9_.]/, "_", name)
    if (file ~ /\/Unity\/unity_[^\/]*$/) {
      update(file, check "/units/" name)
      sub(/ -c [^ ]+$/, " -c " check "/units/" name, cmd)
      file = check "/units/" name
    }
    edge(name, dir, cmd, file)
  }
  END { flush_fuzz() }
' "$work/preset/compile_commands.json" >"$check/build.ninja.new"
cmp -s "$check/build.ninja.new" "$check/build.ninja" || mv "$check/build.ninja.new" "$check/build.ninja"
rm -f "$check/build.ninja.new"

# Units no longer in the preset (a source removed, a batch fewer) leave with their marks.
(cd "$check" && ninja -t cleandead >/dev/null)
ninja -C "$check" -j "$jobs" -k 0 --quiet
echo "the fuzz preset's $(grep -c '^build units/' "$check/build.ninja") units compile with clang++-14"
