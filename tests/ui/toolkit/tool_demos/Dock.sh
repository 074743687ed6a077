#!/usr/bin/env bash
# The docking sample: a command bar over a dock of three coloured tabs on the upper two thirds of a
# 640 x 360 screen. A right click on the green tab's header undocks it: it floats in an 800 x 600
# frame of its own. The program is stopped (it saves "DockLayout.ot" in its folder under
# $XDG_CONFIG_HOME, a temporary folder of this test) and started again: the layout is applied, the
# floating dock comes back at the rectangle it was saved with, and the screenshot shows its green
# page there.
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 640x360 "$@"
set -u

config=$(mktemp -d)
export XDG_CONFIG_HOME=$config
trap 'rm -rf "$config"' EXIT
green="38,191,51"

# rect_of <pattern>: "x,y,w,h" of the last line "<pattern> at x,y wxh".
rect_of() {
    sed -n "s/.*$1 at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p" "$out" | tail -1
}

start_program "$program"
tool_wait_logged "Tool sample: dock layout default" 60 || fail "the sample did not start with the default arrangement"
tool_wait_logged "Tool sample: tab GreenTab header at" 60 || fail "the tab headers were not logged"
header=$(rect_of "Tool sample: tab GreenTab header")
IFS=, read -r hx hy hw hh <<< "$header"
window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" $((hx + hw / 2)) $((hy + hh / 2)) ||
    fail "the window takes no focus"
wait_game_time 0.5
xdotool click 3
tool_wait_logged "Tool sample: floating dock GreenTab at" 30 || fail "the right click did not undock the green tab"
saved=$(rect_of "Tool sample: floating dock GreenTab")
[ "${saved#*,*,}" = "800,600" ] || fail "the undocked tab floats at $saved, not in an 800 x 600 frame"
IFS=, read -r fx fy fw fh <<< "$saved"

# The pointer rests on a command button (its tooltip shows): the stop that follows must stay clean.
# The frame covers the bar from its top edge down: the pointer rests above that edge.
IFS=, read -r bx by bw bh <<< "$(rect_of "Tool sample: command button Gather")"
[ -n "$bx" ] || fail "the command buttons were not logged"
[ "$by" -lt $((fy - 2)) ] || fail "the Gather button at $bx,$by is under the floating frame at $fx,$fy"
xdotool mousemove --window "$window" $((bx + bw / 2)) $(((by + fy) / 2))
tool_wait_logged "Tool sample: tooltip of CmdBtn shown" 30 || fail "no tooltip over the command button"
wait_game_time 0.3

# stopped_cleanly <what>: SIGINT ends the program with exit code 0 and no sanitizer report.
stopped_cleanly() {
    local rc=0
    kill -INT "$pid"
    wait "$pid" || rc=$?
    pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc after $1"
    ! grep -qE "runtime error|AddressSanitizer" "$out" || fail "a sanitizer report after $1"
}

stopped_cleanly "SIGINT"
grep -q "Tool sample: dock layout saved" "$out" || fail "the layout was not saved at the stop"
[ -f "$config/qProject/DockLayout.ot" ] || fail "no DockLayout.ot in $config/qProject"
rm -f "$out"

start_program "$program"
tool_wait_logged "Tool sample: dock layout applied" 60 || fail "the saved layout was not applied at the start"
tool_wait_logged "Tool sample: floating dock GreenTab at" 60 || fail "the green tab did not come back floating"
back=$(rect_of "Tool sample: floating dock GreenTab")
[ "$back" = "$saved" ] || fail "the floating dock came back at $back, saved at $saved"
# The pointer rests on the bare desktop while the key is held.
pointer_at="620 345"
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
IFS=, read -r fx fy fw fh <<< "$back"
# The page below the frame's tab strip, as far as the 640 x 360 screen shows it.
pw=$((fw - 8)); [ $((fx + 4 + pw)) -le 636 ] || pw=$((636 - fx - 4))
ph=$((fh - 28)); [ $((fy + 24 + ph)) -le 356 ] || ph=$((356 - fy - 24))
page="$((fx + 4)),$((fy + 24)),$pw,$ph"
if ! "$check" "$shot" "$page=$green@12"; then
    echo "the picture is kept: $shot"
    fail "the screenshot does not show the floating green page at $back"
fi
stopped_cleanly "the second SIGINT"
rm -f "$shot" "$out"
echo "passed"
