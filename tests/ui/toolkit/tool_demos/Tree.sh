#!/usr/bin/env bash
# The tool tree demo: a filter field over a tree of the level's game objects. Typing "lamp" into the
# field leaves the two lamp rows (a flat list, the rest of the tree empty); a right click on the
# first opens its context menu with "Duplicate" and "Delete". The screenshot shows the selected row,
# the free tree area below the rows and the menu in its logged rectangle with its first row
# highlighted; choosing "Delete" logs it for that object.
#
#   Tree.sh <program> <region_colour_check> <the demo's tool sample folder>
set -u
. "$(dirname "$0")/../ToolDemoSupport.sh"
tool_demo_screen 640x360 "$@"

start_program "$program"
tool_wait_logged "Tool sample: tree placed for" 60 || fail "the tree was not placed"

colour() { sed -n "s/.*Tool sample: $1 colour \([0-9]*,[0-9]*,[0-9]*\).*/\1/p" "$out" | tail -1; }
field=$(tool_rect "filter field")
tree_colour=$(colour tree)
selection_colour=$(colour selection)
[ -n "$field" ] && [ -n "$tree_colour" ] && [ -n "$selection_colour" ] || fail "the sample's rectangles were not logged"

window=$(xdotool search --class LumethWndClass | head -1)
[ -n "$window" ] || fail "the program's window is not on the display"
IFS=, read -r fx fy fw fh <<< "$field"
xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" $((fx + fw / 2)) $((fy + fh / 2)) ||
    fail "the window takes no focus"
wait_game_time 0.5
xdotool mousedown 1
wait_game_time 0.5
xdotool mouseup 1
wait_game_time 0.5
xdotool type --delay 150 "lamp"
tool_wait_logged 'Tool sample: filter "lamp" shows 2 rows' 60 || fail "the filter did not leave the two lamp rows"

row=$(sed -n 's/.*Tool sample: row 1 "Lamp flicker" at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p' "$out" | tail -1)
free=$(sed -n 's/.*Tool sample: filter "lamp" shows 2 rows, free from \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p' "$out" | tail -1)
[ -n "$row" ] && [ -n "$free" ] || fail "the filtered rows were not logged"
IFS=, read -r rx ry rw rh <<< "$row"
xdotool mousemove --window "$window" $((rx + rw - 20)) $((ry + rh / 2))
wait_game_time 0.5
xdotool mousedown 3
wait_game_time 0.5
xdotool mouseup 3
tool_wait_logged "Tool sample: menu row 1 at" 30 || fail "the right click opened no menu"
menu=$(tool_rect "menu")
menu_row=$(tool_rect "menu row 1")
menu_colour=$(colour menu)
# The menu fades in.
wait_game_time 1
tool_screenshot

# The selected row left of the menu, the empty tree below the two rows, the menu's frame around its
# rows and its highlighted first row.
IFS=, read -r mx my mw mh <<< "$menu"
selected="$rx,$ry,$((mx - rx)),$rh"
if ! "$check" "$shot" "$selected=$selection_colour@50" "$free=$tree_colour@95" "$menu=$menu_colour@40" \
    "$menu_row=$selection_colour@50"; then
    echo "the picture is kept: $shot"
    fail "the screenshot does not show the filtered tree and its menu as expected"
fi

# Down to "Delete", Return chooses it for the row's object (menus act on key releases).
hold_key_game Down 0.3
key_up_seen
hold_key_game Return 0.3
tool_wait_logged "Tool sample: Delete Lamp flicker" 30 || fail "choosing Delete was not logged"
grep -q "Tool sample: Duplicate" "$out" && fail "Duplicate was chosen too"

tool_stop
echo "passed"
