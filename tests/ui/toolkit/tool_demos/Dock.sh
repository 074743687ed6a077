#!/usr/bin/env bash
# The docking sample: a command bar over a dock of three coloured tabs on the upper two thirds of the
# main window on a 1280 x 720 screen. A right click on the green tab's header undocks it: it floats
# in a window of its own, 800 x 600, titled with the tab's text "Green". The program is stopped (it
# saves "DockLayout.ot" in its folder under $XDG_CONFIG_HOME, a temporary folder of this test) and
# started again: the layout is applied, the floating dock's window comes back at the rectangle it
# was saved with, and the screen (the virtual X server's screen file, which shows every window)
# shows its green page there. A middle click on the green header in that window sends the tab back
# to its home dock, and the empty floating dock's window goes.
[ -n "${Q_DOCK_SCREEN_DIR:-}" ] || export Q_DOCK_SCREEN_DIR=$(mktemp -d)
export Q_TOOL_DEMO_SERVER_ARGS="-fbdir $Q_DOCK_SCREEN_DIR"
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 1280x720 "$@"
set -u

config=$(mktemp -d)
export XDG_CONFIG_HOME=$config
trap 'rm -rf "$config" "$Q_DOCK_SCREEN_DIR"' EXIT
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
[ "${saved#*,*,}" = "800,600" ] || fail "the undocked tab floats at $saved, not in an 800 x 600 window"
grep -q 'Tool sample: floating dock GreenTab at .* titled "Green"' "$out" || fail "the floating window is not titled Green"
floating=$(xdotool search --name '^Green$' | head -1)
[ -n "$floating" ] && [ "$floating" != "$window" ] || fail "the floating dock has no window of its own on the display"
IFS=, read -r fx fy fw fh <<< "$saved"

# The pointer rests on a command button of the main window (its tooltip shows): the stop that
# follows must stay clean.
IFS=, read -r bx by bw bh <<< "$(rect_of "Tool sample: command button Gather")"
[ -n "$bx" ] || fail "the command buttons were not logged"
# The floating dock's window opened under the pointer; the pointer comes back from it as a mouse
# does, moving on over the button a pixel at a time until the tooltip shows (a single motion can be
# read before the floating window's leave, on a loaded machine).
xdotool windowfocus --sync "$window"
tooltip=""
for nudge in 0 1 0 1 0 1; do
    xdotool mousemove --window "$window" $((bx + bw / 2 + nudge)) $((by + bh / 2))
    tool_wait_logged "Tool sample: tooltip of CmdBtn shown" 5 && { tooltip=1; break; }
done
[ -n "$tooltip" ] || fail "no tooltip over the command button"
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
wait_game_time 0.5
IFS=, read -r fx fy fw fh <<< "$back"
# The page below the window's tab strip.
page="$((fx + 4)),$((fy + 24)),$((fw - 8)),$((fh - 28))"
shot=$Q_DOCK_SCREEN_DIR/Xvfb_screen0
if ! "$check" "$shot" "$page=$green@12"; then
    cp "$shot" "${TMPDIR:-/tmp}/dock-screen.xwd"
    echo "the screen is kept: ${TMPDIR:-/tmp}/dock-screen.xwd"
    fail "the screen does not show the floating green page at $back"
fi
# A middle click on the green header in the floating window sends the tab home; the empty dock's
# window goes.
count_logged "Tool sample: tab GreenTab header at"
headers=$poll_count
floating=$(xdotool search --name '^Green$' | head -1)
[ -n "$floating" ] || fail "the floating dock's window did not come back titled Green"
xdotool windowfocus --sync "$floating" && xdotool mousemove --window "$floating" 80 10 || fail "the floating window takes no focus"
wait_game_time 0.3
xdotool click 2
tool_wait_logged_more() {
    local start=$SECONDS
    until logged $((headers + 1)) "$1" || [ $((SECONDS - start)) -ge 30 ]; do sleep 0.1; done
    logged $((headers + 1)) "$1"
}
tool_wait_logged_more "Tool sample: tab GreenTab header at" || fail "the middle click did not send the green tab home"
wait_game_time 0.3
[ "$(xdotool search --class LumethWndClass | wc -l)" -eq 1 ] || fail "the empty floating dock's window is still open"
stopped_cleanly "the second SIGINT"
rm -f "$out"
echo "passed"
