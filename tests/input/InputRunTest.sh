#!/usr/bin/env bash
# Runs the program on an X display (RunUnderXvfb.sh gives one), focuses its window and presses
# Space: the root level's input tester logs a line for the fresh press. Run from the program's
# working folder.
#
#   InputRunTest.sh <program>
set -u

program=$1
expected="Sample input: space pressed"

fail() {
    echo "FAIL: $*"
    [ -n "${out:-}" ] && [ -f "$out" ] && { echo "--- program output"; cat "$out"; }
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2> /dev/null
    exit 1
}

command -v xdotool > /dev/null 2>&1 || { echo "xdotool is missing: test skipped"; exit 77; }

out=$(mktemp)
"$program" > "$out" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
    grep -q "main window open" "$out" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
grep -q "main window open" "$out" || fail "no main window within a minute"
sleep 1
grep -q "$expected" "$out" && fail "the line came before any key was pressed"

window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" 20 20 || fail "the window takes no focus"
# Held over several frames: the input step reads the key's level once a frame.
xdotool keydown space
sleep 0.4
xdotool keyup space

found=""
for _ in $(seq 1 100); do
    grep -q "$expected" "$out" && { found=1; break; }
    sleep 0.1
done
[ -n "$found" ] || fail "no \"$expected\" after Space"

kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
rm -f "$out"
echo "passed"
