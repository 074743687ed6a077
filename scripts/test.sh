#!/usr/bin/env bash
# Installs what is needed, builds the sanitized debug configuration and runs every test, printing
# each phase's wall time so that every log shows where the time goes.
set -euo pipefail
cd "$(dirname "$0")/.."

# phase name command...: runs the command and prints its wall time (also when it fails).
phase() {
  local name=$1 start status=0 tenths
  shift
  start=${EPOCHREALTIME/./}
  "$@" || status=$?
  tenths=$(( (${EPOCHREALTIME/./} - start) / 100000 ))
  printf '=== %s: %d.%d s\n' "$name" $((tenths / 10)) $((tenths % 10))
  return $status
}

# The free space where the build and the temporary files go: a full disk fails the compiler midway.
df -h . "${TMPDIR:-/tmp}" | awk 'NR > 1 { printf "=== disk %s: %s free of %s\n", $6, $4, $2 }'
phase install-deps bash scripts/install-deps.sh
phase configure cmake --preset dev
# The build, failing when the compiler or the linker printed a warning: a clean build prints none.
build_clean() {
    local log status=0
    log=$(mktemp)
    cmake --build --preset dev 2>&1 | tee "$log" || status=$?
    if grep -q 'warning:' "$log"; then
        echo "=== the build printed warnings:"
        grep 'warning:' "$log"
        [ "$status" -ne 0 ] || status=1
    fi
    rm -f "$log"
    return $status
}
phase build build_clean
# Twice as many tests as processors: most tests run the program for a stretch of game time that
# follows the real clock, waiting on its log lines at whatever frame rate the machine gives, so a
# processor each would leave the machine half idle; the tests that need processors of their own
# say how many (PROCESSORS), and the costliest start first (COST).
# The tests labelled "processors" (those that need several) run in a CTest of their own beside
# the rest, one slot a processor: in the same CTest they would wait until the end of the run, when
# no one-slot test is left to take a slot they need. The tests labelled "slow_frames" (two frames a
# second, asleep most of the time) run in a third beside them: among the rest they held slots for
# minutes while the processors stood half idle. The two CTests' output follows the others'.
run_tests() {
  local own slow status=0 own_status=0 slow_status=0
  own=$(mktemp)
  slow=$(mktemp)
  ctest --preset dev -L processors -j "$(nproc)" > "$own" 2>&1 &
  local own_pid=$!
  ctest --preset dev -L slow_frames -LE processors -j "$(( $(nproc) * 2 ))" > "$slow" 2>&1 &
  local slow_pid=$!
  ctest --preset dev -LE 'processors|slow_frames' -j "$(( $(nproc) * 2 ))" || status=$?
  wait "$own_pid" || own_status=$?
  wait "$slow_pid" || slow_status=$?
  echo "--- the tests that need processors of their own"
  cat "$own"
  echo "--- the tests at two frames a second"
  cat "$slow"
  rm -f "$own" "$slow"
  [ "$status" -eq 0 ] && [ "$own_status" -eq 0 ] && [ "$slow_status" -eq 0 ]
}
phase test run_tests
