#!/usr/bin/env bash
# The tool UI sample in the program: run from the tool sample's resource roots on a 356 x 200 virtual
# X screen, it shows a framed panel with two picture buttons and a splitter between two framed panes.
# A held left button over the first button clicks it (its line is logged), a held press ticks the
# check box, the wheel scrolls the rows of the second pane, Tab gives the second button the focus, and the screenshot ('Take screen shot' key) shows the highlight face on the
# second button, the normal face on the first, the panel colour in the panel and both panes, the
# tick in the box and text pixels in its label. A
# double click on the splitter's bar folds the first pane away, another brings it back. Stopped by
# SIGINT with exit code 0. The PNG is kept on failure. Beside it each demo of tool_demos/ runs on its
# own roots ("<tool sample folder>-<demo>"); Q_TOOL_DEMO=<demo> runs that demo alone.
#
#   ToolDemoRunTest.sh <program> <region_colour_check> <tool sample folder>
set -u

if [ -z "${Q_TOOL_DEMO_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_TOOL_DEMO_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
demos=$(dirname "$(readlink -f "$0")")/tool_demos

# start_tool_demos <tool sample folder>: each demo in its own process on its own X screen, in a
# background job beside the sample's run: they wait on game time, which comes at the clock's pace,
# so Q_TOOL_DEMO_JOBS (2) of them run side by side, each output and exit code kept in demo_results.
start_tool_demos() {
    demo_results=$(mktemp -d)
    (
        for demo in "$demos"/*.sh; do
            [ -e "$demo" ] || continue
            name=$(basename "$demo" .sh)
            [ -n "${Q_TOOL_DEMO:-}" ] && [ "$Q_TOOL_DEMO" != "$name" ] && continue
            while [ "$(jobs -rp | wc -l)" -ge "${Q_TOOL_DEMO_JOBS:-2}" ]; do
                wait -n
            done
            (
                rc=0
                bash "$demo" "$program" "$check" "$1-$name" > "$demo_results/$name.log" 2>&1 || rc=$?
                echo "$rc" > "$demo_results/$name.rc"
            ) &
        done
        wait
    ) &
    demos_pid=$!
}
# finish_tool_demos: once every demo has ended, their outputs in the files' order; the first that
# failed fails the test.
finish_tool_demos() {
    local demo name rc
    wait "$demos_pid"
    demos_pid=""
    for demo in "$demos"/*.sh; do
        [ -e "$demo" ] || continue
        name=$(basename "$demo" .sh)
        [ -n "${Q_TOOL_DEMO:-}" ] && [ "$Q_TOOL_DEMO" != "$name" ] && continue
        echo "tool demo $name:"
        cat "$demo_results/$name.log" 2> /dev/null
        rc=$(cat "$demo_results/$name.rc" 2> /dev/null || echo "none")
        [ "$rc" = 0 ] || { echo "FAIL: the tool demo $name (exit code $rc)"; exit 1; }
    done
}
if [ -n "${Q_TOOL_DEMO:-}" ]; then
    . "$(dirname "$0")/../../app/PrivateUserFolders.sh"
    start_tool_demos "$3"
    finish_tool_demos
    echo "passed"
    exit 0
fi
cd "$3" || { echo "FAIL: no tool sample folder $3"; exit 1; }

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"
start_tool_demos "$(pwd)"
# A failing sample run leaves the demos to end (their user folders are inside this test's) before
# its own folders go.
trap '[ -n "${demos_pid:-}" ] && wait "$demos_pid"; q_remove_user_folders' EXIT

# The skin's faces (src/ui/toolkit/UiSkin.h).
normal_face="70,90,120"
highlight_face="240,170,40"
tick="90,220,90"

start_program "$program"
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
[ -n "$size" ] || fail "the main window's size was not logged"
for _ in $(seq 1 600); do
    grep -q "Tool sample: placed for $size" "$out" && break
    sleep 0.1
done
grep -q "Tool sample: placed for $size" "$out" || fail "the sample was not placed for the window ($size)"

# wait_logged <pattern> <seconds>: true once the program logged a line matching pattern.
wait_logged() {
    local start=$SECONDS
    until logged 1 "$1" || [ $((SECONDS - start)) -ge "$2" ]; do
        sleep 0.1
    done
    logged 1 "$1"
}

# rect <name>: "x,y,w,h" of the last placement.
rect() {
    sed -n "s/.*Tool sample: $1 at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p" "$out" | tail -1
}
button1=$(rect "button 1")
button2=$(rect "button 2")
panel=$(rect "panel")
pane1=$(rect "pane 1")
pane2=$(rect "pane 2")
panel_colour=$(sed -n 's/.*Tool sample: panel colour \([0-9]*,[0-9]*,[0-9]*\).*/\1/p' "$out" | tail -1)
[ -n "$button1" ] && [ -n "$button2" ] && [ -n "$panel" ] && [ -n "$pane1" ] && [ -n "$pane2" ] && [ -n "$panel_colour" ] ||
    fail "the sample's rectangles were not logged"

window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
IFS=, read -r bx by bw bh <<< "$button1"
xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" $((bx + bw / 2)) $((by + bh / 2)) ||
    fail "the window takes no focus"
# The button takes the focus once the pointer moved over it: the program reads the pointer.
wait_logged "Tool sample: button 1 has the focus" 60 || fail "the pointer over the first button did not focus it"
# Buttons are read once a frame: held for a second of game time (frames of a loaded machine see it
# down, however slow), released, and the click comes with the release. The pointer rests half a
# second of game time before each press, over what it presses.
hold_press() {
    xdotool mousedown 1
    wait_game_time 1
    xdotool mouseup 1
}
hold_press
wait_logged "Tool sample: button 1 clicked" 30 || fail "the click on the first button was not logged"
grep -q "Tool sample: button 2 clicked" "$out" && fail "the second button clicked too"

# The check box ticks on a held press over its box.
check_box=$(rect "check box")
check_label=$(rect "check label")
[ -n "$check_box" ] && [ -n "$check_label" ] || fail "the check box's rectangles were not logged"
IFS=, read -r cx cy cw ch <<< "$check_box"
xdotool mousemove --window "$window" $((cx + cw / 2)) $((cy + ch / 2)) && wait_game_time 0.5
hold_press
wait_logged "Tool sample: check box checked" 30 || fail "the press on the check box did not tick it"

# The wheel over the second pane scrolls its rows forward.
IFS=, read -r qx qy qw qh <<< "$pane2"
xdotool mousemove --window "$window" $((qx + qw / 2)) $((qy + qh / 2)) && wait_game_time 0.5
for _ in 1 2 3; do
    xdotool click 5
    sleep 0.5
done
wait_logged "Tool sample: rows offset -[0-9]" 30 || fail "the wheel did not scroll the rows"

# Tab walks the buttons (the click on the box may have moved the focus): until the second has it.
last_focus() { grep -o "Tool sample: button [0-9] has the focus" "$out" | tail -1; }
for _ in 1 2 3; do
    [ "$(last_focus)" = "Tool sample: button 2 has the focus" ] && break
    focus_lines=$(grep -c "has the focus" "$out")
    hold_key_until Tab logged $((focus_lines + 1)) "has the focus" || fail "Tab moved no focus"
done
[ "$(last_focus)" = "Tool sample: button 2 has the focus" ] || fail "Tab did not give the second button the focus"
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"

# The panel is checked beside its buttons: its top band above the first one.
IFS=, read -r px py pw ph <<< "$panel"
panel_band="$px,$py,$pw,$((by - py))"
# The ticked box shows the tick's green in its cell, the label dark text pixels (the scheme's normal
# text, readable on the light panel).
if ! "$check" "$shot" "$button2=$highlight_face" "$button1=$normal_face" "$panel_band=$panel_colour" \
    "$pane1=$panel_colour" "$pane2=$panel_colour" "$check_box=$tick@10" "$check_label=38,38,38@3"; then
    echo "the picture is kept: $shot"
    fail "the screenshot does not show the sample as expected"
fi

# A double click on the splitter's bar folds the first pane away; another brings it back.
IFS=, read -r ax ay aw ah <<< "$pane1"
bar_x=$((ax + aw + 2))
bar_y=$((ay + ah / 2))
xdotool mousemove --window "$window" "$bar_x" "$bar_y" && wait_game_time 0.5
for width in 0 "$aw"; do
    xdotool click --repeat 2 --delay 80 1
    wait_logged "Tool sample: pane 1 width $width\$" 30 || fail "a double click on the splitter's bar did not make the first pane $width wide"
    # The pane folded away moves the bar to the splitter's left edge.
    [ "$width" = 0 ] && xdotool mousemove --window "$window" $((ax + 2)) "$bar_y" && wait_game_time 0.5
done

rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { echo "the picture is kept: $shot"; fail "exit code $rc after SIGINT"; }
if [ -n "${Q_KEEP_SHOT:-}" ]; then cp "$shot" "$Q_KEEP_SHOT"; fi
rm -f "$shot" "$out"
finish_tool_demos
echo "passed"
