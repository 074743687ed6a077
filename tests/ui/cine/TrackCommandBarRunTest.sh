#!/usr/bin/env bash
# The track editor's command bar in the program, on the track tool demo's roots and a screen wide
# enough for its one row: every category ("Tracks", "View", "TimeControl", "Keyframes") lies inside
# the bar with a picture on each of its buttons, in the log and in the screenshot (each button row
# is more than its background); no editor picture is missing from the roots; and the row's key
# buttons point their own way: the previous-key arrow is wide on its right (it points left), the
# next-key arrow on its left.
#
#   TrackCommandBarRunTest.sh <program> <region_colour_check> <the Track demo's tool sample folder>
. "$(dirname "$0")/../toolkit/ToolDemoSupport.sh"
tool_demo_screen 1024x360 "$@"

# The bar's background (scheme colour 0) and the mid grey of the arrows' filtered edges on the button face.
background="232,235,240"
arrow="124,125,130"

start_program "$program"
tool_wait_logged "Tool sample: key 2 at " 120 || fail "the track editor was not shown"
wait_game_time 0.5
tool_screenshot

bar=$(tool_rect "command bar")
[ -n "$bar" ] || fail "the command bar was not logged"
IFS=, read -r cx cy cw ch <<< "$bar"
categories=$(grep -c "Tool sample: category " "$out")
[ "$categories" -eq 4 ] || fail "$categories command categories logged, not 4"
while read -r name x y w h shown total; do
    [ "$shown" = "$total" ] && [ "$total" -gt 0 ] || fail "category $name shows $shown of its $total pictures"
    [ "$x" -ge "$cx" ] && [ $((x + w)) -le $((cx + cw)) ] && [ "$y" -ge "$cy" ] && [ $((y + h)) -le $((cy + ch)) ] ||
        fail "category $name ($x,$y ${w}x$h) lies outside the command bar ($bar)"
    # Below its caption the row is more than the bar's background.
    if "$check" "$shot" "$x,$((y + 18)),$w,$((h - 18))=$background@90"; then
        echo "the picture is kept: $shot"
        fail "the buttons of category $name show no pictures"
    fi
done < <(sed -n 's/.*Tool sample: category \([A-Za-z]*\) at \([0-9-]*\),\([0-9-]*\) \([0-9]*\)x\([0-9]*\), \([0-9]*\) of \([0-9]*\) pictures shown.*/\1 \2 \3 \4 \5 \6 \7/p' "$out")
! grep -q 'Resource Editor\\.*has no file' "$out" || fail "an editor picture is missing: $(grep 'Resource Editor\\.*has no file' "$out" | head -1)"

# The arrows stand at the middle of their 16-pixel buttons, four columns wide: the column of the
# wide end (most of its six rows in the edges' mid grey) and the column of the tip (none) are the
# button's columns 7 and 10, one each way (rectangles grown by the check's 3-pixel inset).
column() { echo "$(($1 - 3)),$(($2 - 1)),7,12=$arrow@50"; }
arrow_points() {
    local bx by bw bh wide tip
    IFS=, read -r bx by bw bh <<< "$1"
    if [ "$2" = left ]; then wide=$((bx + 10)) tip=$((bx + 7)); else wide=$((bx + 7)) tip=$((bx + 10)); fi
    "$check" "$shot" "$(column "$wide" "$by")" && ! "$check" "$shot" "$(column "$tip" "$by")" > /dev/null 2>&1
}
arrow_points "$(tool_rect "previous key button")" left ||
    { echo "the picture is kept: $shot"; fail "the previous-key arrow does not point left"; }
arrow_points "$(tool_rect "next key button")" right ||
    { echo "the picture is kept: $shot"; fail "the next-key arrow does not point right"; }

tool_stop
echo "passed"
