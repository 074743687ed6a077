#!/usr/bin/env bash
# Runs the program on an X display (RunUnderXvfb.sh gives one), presses PrintScreen in its window
# and checks the screenshot it logs: a PNG at the window's size holding the clear colour and the
# colour of the text drawn over it. Run from the program's working folder.
#
#   ScreenshotRunTest.sh <program> <screenshot_check>
set -u

program=$1
check=$2
# The window's clear colour, then the colours of what is drawn over it.
clear_colour="0,0,0"
# The 2D overlay's text colour: the sample's build watermark is drawn in white.
text_colour="255,255,255"
# The debug view's boxes: the objects' boxes and the entity sector, white.
debug_colour="255,255,255"
# The sample detector's volume, drawn while the dummy inside it is detected: orange.
detector_colour="255,153,0"
# The scene pass's 3D text "Tiklins" of the root level, cyan (its glyphs are filtered and blended).
scene_text_colour="0,255,255~24"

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
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
[ -n "$size" ] || fail "no main window within a minute"
sleep 1

window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" 20 20 || fail "the window takes no focus"
# Held over several frames: the input step reads the key's level once a frame.
xdotool keydown Print
sleep 0.4
xdotool keyup Print

shot=""
for _ in $(seq 1 100); do
    shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1)
    [ -n "$shot" ] && break
    sleep 0.1
done
[ -n "$shot" ] || fail "no screenshot logged after PrintScreen"
file=$(printf '%s' "$shot" | tr '\\' '/')
[ -f "$file" ] || fail "the logged screenshot $file is missing"

colours=("$clear_colour" "$debug_colour" "$detector_colour" "$scene_text_colour")
[ -n "$text_colour" ] && colours+=("$text_colour")
"$check" "$file" "${size%x*}" "${size#*x}" "${colours[@]}" || fail "the screenshot does not show the window"
rm -f "$file"

kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
rm -f "$out"
echo "passed"
