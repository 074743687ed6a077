#!/usr/bin/env bash
# The track editor on the sample's float track of three keys (frames 12, 24, 36): the window shows
# the track tree, the row panel with the track's value field and key buttons, and the ruler strip
# over the key view. The middle key is dragged three frames to the right in the key view, C shows the
# curve view and K the key view again; then the next-key button of the track's row moves the time to
# the first key and a press on the ruler strip moves it to the frame under the pointer. The logged key
# frames say 12 27 36, the logged frames 12 and 30, and the screenshots show the ruler strip white with
# the cursor picture on it and the selected key picture at its new place, then the selected curve
# point with the curve beside it.
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 640x360 "$@"

# Key and curve colours (the key pictures of tools/qrsc/MkTextures.cpp, src/ui/cine/TrackCurveView.cpp).
selected="255,140,0"
curve="0,0,128"

start_program "$program"
tool_wait_logged "Tool sample: key 2 at " 120 || fail "the key positions were not logged"
at() { sed -n "s/.*Tool sample: $1 at \([0-9-]*\),\([0-9-]*\).*/\1 \2/p" "$out" | tail -1; }
read -r kx ky <<< "$(at "key 2")"
row=$(tool_rect "track row")
field=$(tool_rect "value field")
next=$(tool_rect "next key button")
ruler=$(tool_rect "ruler")
[ -n "$row" ] && [ -n "$field" ] && [ -n "$next" ] && [ -n "$ruler" ] || fail "the tree row, row panel or ruler was not logged"
IFS=, read -r rx ry rw rh <<< "$row"
IFS=, read -r fx fy fw fh <<< "$field"
# The row panel's field and buttons stand beside the track's tree row.
[ "$fx" -ge $((rx + rw)) ] && [ "$fy" -ge "$ry" ] && [ "$fy" -lt $((ry + rh)) ] ||
    fail "the value field ($field) is not beside the track's row ($row)"
tool_wait_logged "Tool sample: value field shows 0" 30 || fail "the value field does not show the value at frame 0"
window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"

# A frame is 5 pixels wide: 17 pixels are three whole frames. Each step is held for half a second
# of game time so that the program's frames see it.
xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" "$kx" "$ky" || fail "the window takes no focus"
wait_game_time 0.5
xdotool mousedown 1
wait_game_time 0.5
xdotool mousemove --window "$window" $((kx + 17)) "$ky"
wait_game_time 0.5
xdotool mouseup 1
wait_game_time 0.5
tool_wait_logged "Tool sample: key frames 12 27 36" 30 || fail "the drag did not move the middle key three frames"
read -r nx ny <<< "$(at "key 2")"
[ "$nx" = $((kx + 15)) ] || fail "the key marker is logged at $nx, not at $((kx + 15))"

shoot() {
    local count
    count=$(grep -c 'Screenshot: .*\.png' "$out")
    hold_key_until Print logged $((count + 1)) 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | tail -1 | tr '\\' '/'
}
shot=$(shoot)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
IFS=, read -r ux uy uw uh <<< "$ruler"
# The strip is white past its labels; the cursor picture stands at frame 0, on its left end.
"$check" "$shot" "$((nx - 4)),$((ny - 4)),9,9=$selected" "$((ux + uw / 2)),$uy,$((uw / 2)),$uh=255,255,255@60" \
    "$ux,$((uy + 5)),12,16=255,255,255@40" ||
    { echo "the picture is kept: $shot"; fail "the key picture or the ruler strip is not where it belongs"; }

hold_key_until c logged 1 "Tool sample: curve view shown" || fail "C did not show the curve view"
read -r px py <<< "$(at "curve point 2")"
[ -n "$px" ] || fail "the curve points were not logged"
shot=$(shoot)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
# The selected point, and down to its left the rising curve (about a pixel down per pixel left).
"$check" "$shot" "$((px - 3)),$((py - 3)),7,7=$selected" "$((px - 14)),$((py + 2)),12,16=$curve@6" ||
    { echo "the picture is kept: $shot"; fail "the curve does not show the moved key"; }
shown=$(grep -c "Tool sample: key 2 at $nx," "$out")
hold_key_until k logged $((shown + 1)) "Tool sample: key 2 at $nx," || fail "K did not show the key view again"

# The row's next-key button moves the time from frame 0 to the first key.
IFS=, read -r bx by bw bh <<< "$next"
xdotool mousemove --window "$window" $((bx + bw / 2)) $((by + bh / 2))
wait_game_time 0.5
xdotool mousedown 1
wait_game_time 0.5
xdotool mouseup 1
tool_wait_logged "Tool sample: current frame 12" 30 || fail "the next-key button did not move the time to frame 12"

# A press on the ruler strip moves the time to the frame under the pointer (30: 150 pixels right of
# frame 0, which lies at the strip's left end).
xdotool mousemove --window "$window" $((ux + 150)) $((uy + uh / 2))
wait_game_time 0.5
xdotool mousedown 1
wait_game_time 0.5
xdotool mouseup 1
tool_wait_logged "Tool sample: current frame 30" 30 || fail "a press on the ruler did not move the time to frame 30"

stop_program
echo "passed"
