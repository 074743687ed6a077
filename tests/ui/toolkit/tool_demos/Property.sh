#!/usr/bin/env bash
# The property demo: a property window for the sample object's float, bool, colour and float ramp.
# The script drags the spinner to the right, ticks the box, drags the ramp's middle key to the
# right, then opens the colour picker on the colour control, picks the red basic swatch and
# confirms with Ok. The object's logged values follow each edit; the screenshot shows the swatch
# red and the ramp's middle key square at its new place.
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 640x600 "$@"
set -u

start_program "$program"
tool_wait_logged "Property sample: placed for" 60 || fail "the property window was not placed"
rect() {
    sed -n "s/.*Tool sample: $1 at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p" "$out" | tail -1
}
values() { grep -o "Property sample: float=.*" "$out" | tail -1; }
spinner=$(rect spinner)
box=$(rect "check box")
colour=$(rect colour)
ramp=$(rect ramp)
band=$(rect "ramp band")
[ -n "$spinner" ] && [ -n "$box" ] && [ -n "$colour" ] && [ -n "$ramp" ] && [ -n "$band" ] ||
    fail "the controls' rectangles were not logged"
values | grep -q "float=0.5 bool=0 colour=0.2,0.4,0.8,1 ramp=0:0 0.5:1 1:0" || fail "unexpected start values: $(values)"

window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
xdotool windowfocus --sync "$window" || fail "the window takes no focus"
move() { xdotool mousemove --window "$window" "$1" "$2" && wait_game_time 0.5; }
hold_press() {
    xdotool mousedown 1
    wait_game_time 1
    xdotool mouseup 1
}

# The spinner: held and dragged right, a step at a time (the cursor goes back after each).
IFS=, read -r sx sy sw sh <<< "$spinner"
move $((sx + sw / 2)) $((sy + sh / 2))
xdotool mousedown 1
wait_game_time 0.5
for _ in 1 2 3 4 5; do
    xdotool mousemove_relative 8 0
    wait_game_time 0.3
done
xdotool mouseup 1
wait_game_time 0.5
tool_wait_logged "Property sample: float=[1-9]" 30 || tool_wait_logged "Property sample: float=0\.[6-9]" 5 ||
    fail "dragging the spinner did not raise the float: $(values)"

IFS=, read -r bx by bw bh <<< "$box"
move $((bx + bw / 2)) $((by + bh / 2))
hold_press
tool_wait_logged "Property sample: float=.* bool=1" 30 || fail "the press on the check box did not set the bool: $(values)"

# The middle key (position 0.5) in the key band, dragged 30 pixels right.
IFS=, read -r kx ky kw kh <<< "$band"
key_x=$((kx + kw / 2))
move "$key_x" $((ky + kh / 2))
xdotool mousedown 1
wait_game_time 1
for _ in 1 2 3; do
    xdotool mousemove_relative 10 0
    wait_game_time 0.5
done
xdotool mouseup 1
wait_game_time 0.5
tool_wait_logged "Property sample: .*ramp=0:0 0\.6[0-9]*:1 1:0" 30 || fail "dragging the ramp key did not move it: $(values)"

# The colour control opens the picker; the red basic swatch, then Ok.
IFS=, read -r cx cy cw ch <<< "$colour"
move $((cx + cw / 2)) $((cy + ch / 2))
hold_press
tool_wait_logged "Tool sample: ok at" 30 || fail "the colour picker did not open"
swatch=$(rect "red swatch")
ok=$(rect ok)
IFS=, read -r rx ry rw rh <<< "$swatch"
move $((rx + rw / 2)) $((ry + rh / 2))
hold_press
IFS=, read -r ox oy ow oh <<< "$ok"
move $((ox + ow / 2)) $((oy + oh / 2))
hold_press
tool_wait_logged "Property sample: .*colour=1,0,[^,]*,1" 30 || fail "picking the red swatch did not set the colour: $(values)"
values | grep -q "float=.* bool=1 colour=1,0,[^,]*,1 ramp=0:0 0\.6[0-9]*:1 1:0" || fail "the final values are wrong: $(values)"

move 630 590
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
# The moved key's square: client x + floor(position x width), at the top of the graph (value 1).
IFS=, read -r ax ay aw ah <<< "$ramp"
position=$(values | sed -n 's/.*ramp=0:0 \(0\.[0-9]*\):1.*/\1/p')
peak_x=$(awk -v x="$ax" -v w="$aw" -v p="$position" 'BEGIN { printf "%d", x + 5 + int(p * (w - 10)) }')
peak_y=$((ay + 5 + 10))
if ! "$check" "$shot" "$colour=255,0,0" "$((peak_x - 5)),$((peak_y - 5)),10,10=0,0,0@60"; then
    echo "the picture is kept: $shot"
    fail "the screenshot does not show the picked colour and the moved key"
fi
rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { echo "the picture is kept: $shot"; fail "exit code $rc after SIGINT"; }
rm -f "$shot" "$out"
echo "passed"
