#!/usr/bin/env bash
# The track editor on the sample's float track of three keys (frames 12, 24, 36): the middle key is
# dragged three frames to the right in the key view, then C shows the curve view. The logged key
# frames say 12 27 36, and the screenshots show the selected key marker, then the selected curve
# point with the curve beside it, at their new places.
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 640x360 "$@"

# Key and curve colours (src/ui/cine/TrackKeyView.cpp, TrackCurveView.cpp).
selected="255,140,0"
curve="0,0,128"

start_program "$program"
tool_wait_logged "Tool sample: key 2 at " 120 || fail "the key positions were not logged"
at() { sed -n "s/.*Tool sample: $1 at \([0-9-]*\),\([0-9-]*\).*/\1 \2/p" "$out" | tail -1; }
read -r kx ky <<< "$(at "key 2")"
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
"$check" "$shot" "$((nx - 4)),$((ny - 4)),9,9=$selected" ||
    { echo "the picture is kept: $shot"; fail "the key marker is not at its new place"; }

hold_key_until c logged 1 "Tool sample: curve view shown" || fail "C did not show the curve view"
read -r px py <<< "$(at "curve point 2")"
[ -n "$px" ] || fail "the curve points were not logged"
shot=$(shoot)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
# The selected point, and left of it the rising curve.
"$check" "$shot" "$((px - 3)),$((py - 3)),7,7=$selected" "$((px - 12)),$((py - 2)),8,14=$curve@15" ||
    { echo "the picture is kept: $shot"; fail "the curve does not show the moved key"; }
stop_program
echo "passed"
