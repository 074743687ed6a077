#!/usr/bin/env bash
# The tool controls demo: on a 640 x 360 screen the program shows the edit field, the spinner, the
# slider and the drop-down list of the tool controls sample. Typed text commits on Return, a drag
# to the right raises the spinner, a press on the slider's last quarter sets about 75, the drop-down
# opens its list of three under it and a click on the middle row chooses "Green". The screenshot
# shows the slider green up to its value and white after it. Stopped by SIGINT with exit code 0
# with the list open (nothing faults at exit after the list was used). The PNG is kept on failure.
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 640x360 "$@"
set -u

start_program "$program"
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
[ -n "$size" ] || fail "the main window's size was not logged"
tool_wait_logged "Tool sample: placed for $size" 60 || fail "the sample was not placed for the window ($size)"

# rect <name>: "x,y,w,h" of the last placement.
rect() {
    sed -n "s/.*Tool sample: $1 at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p" "$out" | tail -1
}
edit=$(rect "edit")
spinner=$(rect "spinner")
slider=$(rect "slider")
drop=$(rect "drop-down")
[ -n "$edit" ] && [ -n "$spinner" ] && [ -n "$slider" ] && [ -n "$drop" ] || fail "the controls' rectangles were not logged"

window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
xdotool windowfocus --sync "$window" || fail "the window takes no focus"
# press_at <x> <y>: the pointer rests there, then the left button is held for a second of game
# time (buttons are read once a frame) and let go.
press_at() {
    xdotool mousemove --window "$window" "$1" "$2" && wait_game_time 0.5
    xdotool mousedown 1
    wait_game_time 1
    xdotool mouseup 1
    wait_game_time 0.5
}

IFS=, read -r ex ey ew eh <<< "$edit"
press_at $((ex + ew / 2)) $((ey + eh / 2))
xdotool type --delay 150 "abc"
tool_wait_logged 'Tool sample: edit text "abc" (final 0)' 30 || fail "the typed text did not reach the edit field"
hold_key_until Return logged 1 'Tool sample: edit text "abc" (final 1)' || fail "Return did not commit the text"

IFS=, read -r sx sy sw sh <<< "$spinner"
xdotool mousemove --window "$window" $((sx + sw / 2)) $((sy + sh / 2)) && wait_game_time 0.5
xdotool mousedown 1
wait_game_time 0.5
xdotool mousemove_relative 30 0
wait_game_time 1
# The release is seen before the pointer moves on (the spinner holds the capture until then).
xdotool mouseup 1
wait_game_time 1
tool_wait_logged "Tool sample: spinner value [2-9]" 30 || fail "dragging right did not raise the spinner"

IFS=, read -r lx ly lw lh <<< "$slider"
press_at $((lx + lw * 3 / 4)) $((ly + lh / 2))
tool_wait_logged "Tool sample: slider value 7[0-9]" 30 || fail "the press on the slider did not set about 75"

IFS=, read -r dx dy dw dh <<< "$drop"
press_at $((dx + dw / 2)) $((dy + dh / 2))
tool_wait_logged "Tool sample: list at .*(3 items)" 30 || fail "the drop-down did not open its list"
list=$(sed -n 's/.*Tool sample: list at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p' "$out" | tail -1)
IFS=, read -r mx my mw mh <<< "$list"
[ "$my" -ge $((dy + dh)) ] || fail "the list ($list) does not open under the drop-down ($drop)"
press_at $((mx + mw / 2)) $((my + mh / 2))
tool_wait_logged "Tool sample: drop-down chose Green" 30 || fail "the middle row of the list was not chosen"
# Open again: the program ends with the list showing.
lists=$(grep -c "Tool sample: list at" "$out")
press_at $((dx + dw / 2)) $((dy + dh / 2))
tool_wait_logged "Tool sample: list at .*(3 items)" 30 || fail "the drop-down did not open its list"
for _ in $(seq 1 300); do
    [ "$(grep -c "Tool sample: list at" "$out")" -gt "$lists" ] && break
    sleep 0.1
done
[ "$(grep -c "Tool sample: list at" "$out")" -gt "$lists" ] || fail "the drop-down did not open its list again"

hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
filled="$lx,$ly,$((lw * 7 / 10)),$lh"
rest="$((lx + lw * 8 / 10)),$ly,$((lw / 5)),$lh"
if ! "$check" "$shot" "$filled=0,255,0@60" "$rest=255,255,255@60"; then
    echo "the picture is kept: $shot"
    fail "the screenshot does not show the slider as expected"
fi

rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { echo "the picture is kept: $shot"; fail "exit code $rc after SIGINT"; }
grep -qE "runtime error|AddressSanitizer" "$out" && fail "a sanitizer report after SIGINT"
rm -f "$shot" "$out"
echo "passed"
