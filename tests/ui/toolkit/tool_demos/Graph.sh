#!/usr/bin/env bash
# The graph demo: the graph panel shows the sample shader block "Test\Tint", alone in the window
# (no pad test window, no virtual pad). A click selects the graph's node, a drag moves it 192
# pixels down (snapped to the 16 grid), and the screenshot shows the node, selected, in its new
# rectangle over the graph's white ground, its old place outside the graph (the panel's grey), and
# the panel's grey up to the window's right edge, where no pad window stands.
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 900x480 "$@"

start_program "$program"
tool_wait_logged "Tool sample: placed for" 60 || fail "the graph sample was not placed"
tool_wait_logged "Tool sample: graph Test.Tint opened, 1 nodes" 30 || fail "the sample graph was not opened"
node_rect() {
    sed -n 's/.*Tool sample: graph node at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p' "$out" | tail -1
}
tool_wait_logged "Tool sample: graph node at" 30 || fail "the node's rectangle was not logged"
before=$(node_rect)
[ -n "$before" ] || fail "the node's rectangle was not logged"
IFS=, read -r nx ny nw nh <<< "$before"
IFS=, read -r px py pw ph <<< "$(sed -n 's/.*Tool sample: graph panel at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p' "$out" | tail -1)"
[ -n "${ph:-}" ] || fail "the graph panel's rectangle was not logged"
[ $((pw * 100)) -ge $((900 * 95)) ] || fail "the graph panel is ${pw} of the window's 900 pixels wide"
grep -q "Tool sample: a virtual pad\|Tool sample: pad button A" "$out" && fail "the demo shows a pad window"

window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
cx=$((nx + nw / 2))
cy=$((ny + nh / 2))
xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" "$cx" "$cy" || fail "the window takes no focus"
wait_game_time 0.5
# A click gives the panel the focus and selects the node (snapping it to the 16 grid).
xdotool mousedown 1
wait_game_time 0.5
xdotool mouseup 1
wait_game_time 1
# The release snaps the node to the grid: the drag starts from there.
before=$(node_rect)
IFS=, read -r nx ny nw nh <<< "$before"
# The drag, in steps the frames see.
xdotool mousedown 1
wait_game_time 0.5
for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$window" "$cx" $((cy + 32 * step))
    wait_game_time 0.3
done
xdotool mouseup 1
moved="$nx,$((ny + 192)),$nw,$nh"
tool_wait_logged "Tool sample: graph node at $nx,$((ny + 192)) ${nw}x${nh}" 30 ||
    fail "the node did not move to $moved (last $(node_rect))"

hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
# Selected: the white node under the selection's light green; its old place is the panel's grey;
# the panel's grey again in the window's right tenth, where the pad window stood.
if ! "$check" "$shot" "$moved=230,255,230@60" "$before=191,191,191@80" \
    "$((px + pw - 70)),$((py + 40)),60,$((ph - 80))=191,191,191@80" "800,20,90,440=191,191,191@80"; then
    echo "the picture is kept: $shot"
    fail "the screenshot does not show the moved node over the graph panel alone"
fi
rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { echo "the picture is kept: $shot"; fail "exit code $rc after SIGINT"; }
if [ -n "${Q_KEEP_SHOT:-}" ]; then cp "$shot" "$Q_KEEP_SHOT"; fi
rm -f "$shot" "$out"
echo "passed"
