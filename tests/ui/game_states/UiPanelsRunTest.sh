#!/usr/bin/env bash
# The UI sample in the program: run from the UI sample's resource roots with "-loc:FR" on a 4:3
# virtual X screen (320 x 240), the root state shows the test screen in the game UI desktop's
# letterboxed 16:9 main area. The log names the language FR and the French title; a PrintScreen
# picture holds the bands' black in its top and bottom rows, the outer and inner panel colours
# inside the main area, where the panels were logged, and the title's white text where it was.
# Stopped by SIGTERM with exit code 0. The PNG
# is kept on failure.
#
#   UiPanelsRunTest.sh <program> <region_colour_check> <UI sample folder> <body_colour_check>
set -u

if [ -z "${Q_UI_PANELS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_UI_PANELS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x240x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
pixels_check=$4
cd "$3" || { echo "FAIL: no UI sample folder $3"; exit 1; }

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The sample's panel colours (tools/qrsc/MkUiSample.cpp).
outer_colour="51,115,204"
inner_colour="242,191,51"

start_program "$program" -loc:FR
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
[ "$size" = "320x240" ] || fail "the main window is not 320x240 but '$size'"
wait_for "Test screen: .* shown, language FR, title \"Panneaux d'essai\""
# Laid out again once the desktop takes the window's size.
wait_for "Test screen: main area at 0,30 320x180"

# rect <name>: "x y w h" as logged.
rect() {
    sed -n "s/.*Test screen: $1 at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1 \2 \3 \4/p" "$out" | tail -1
}
read -r mx my mw mh <<< "$(rect "main area")"
read -r ox oy ow oh <<< "$(rect "outer panel")"
read -r ix iy iw ih <<< "$(rect "inner panel")"
read -r tx ty tw th <<< "$(rect "title")"
[ -n "${mh:-}" ] && [ -n "${oh:-}" ] && [ -n "${ih:-}" ] && [ -n "${th:-}" ] || fail "the screen's rectangles were not logged"
[ "$mx" -eq 0 ] && [ "$mw" -eq 320 ] && [ "$mh" -eq 180 ] && [ "$my" -eq 30 ] ||
    fail "the main area $mx,$my ${mw}x$mh is not the 16:9 band of the 4:3 window"
inside() { [ "$1" -ge "$mx" ] && [ "$2" -ge "$my" ] && [ $(($1 + $3)) -le $((mx + mw)) ] && [ $(($2 + $4)) -le $((my + mh)) ]; }
inside "$ox" "$oy" "$ow" "$oh" && inside "$ix" "$iy" "$iw" "$ih" || fail "a panel lies outside the main area"
inside "$tx" "$ty" "$tw" "$th" && [ $((ty + th)) -le "$oy" ] || fail "the title does not lie above the outer panel"
[ "$ix" -gt $((ox + 6)) ] || fail "the inner panel leaves no strip of the outer one"

hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"

# The checker leaves 3 pixels at each side of a rectangle: the bands' rectangles reach 3 pixels past
# the picture so that its first and last rows are checked. The engine's frame rate and version
# texts lie over the bands' right ends.
bottom=$((my + mh))
"$check" "$shot" \
    "-3,-3,326,$((my + 3))=0,0,0@97" \
    "-3,$((bottom - 3)),326,$((240 - bottom + 6))=0,0,0@97" \
    "$ox,$oy,$((ix - ox)),$oh=$outer_colour" \
    "$ix,$iy,$iw,$ih=$inner_colour" || { echo "picture kept: $shot"; fail "the screenshot does not show the screen between its bands"; }
# The title's thin white strokes: a few dozen pixels of its box.
"$pixels_check" "$shot" 255,255,255 60 30 box "$tx,$ty,$((tx + tw)),$((ty + th))" > /dev/null ||
    { echo "picture kept: $shot"; fail "the screenshot shows no title in its box $tx,$ty ${tw}x$th"; }
stop_program
echo "PASS"
