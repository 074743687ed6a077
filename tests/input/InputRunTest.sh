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
sleep 1
grep -q "$expected" "$out" && fail "the line came before any key was pressed"

press_key space

found=""
for _ in $(seq 1 100); do
    grep -q "$expected" "$out" && { found=1; break; }
    sleep 0.1
done
[ -n "$found" ] || fail "no \"$expected\" after Space"

stop_program
echo "passed"
