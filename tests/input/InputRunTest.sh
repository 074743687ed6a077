#!/usr/bin/env bash
# Runs the program on an X display (RunUnderXvfb.sh gives one), focuses its window and presses
# Space: the root level's input tester logs a line for the fresh press. Run from the program's
# working folder.
#
#   InputRunTest.sh <program>
set -u

program=$1
expected="Sample input: space pressed"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

start_program "$program"
# The levels load after the window opens: the root level's timer line says the scene runs.
for _ in $(seq 1 600); do
    grep -q "Sample timer: one second of scene time" "$out" && break
    sleep 0.1
done
grep -q "$expected" "$out" && fail "the line came before any key was pressed"

hold_key_until space logged 1 "$expected" || fail "no \"$expected\" after Space"

stop_program
echo "passed"
