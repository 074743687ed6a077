#!/usr/bin/env bash
# The screen-elements sample in the program: run from its resource roots on a 320 x 180 virtual X
# screen, the root state shows the elements test screen; Down twice moves the focus from the first
# game button to the third, Return validates it, and the log names the focused buttons in order and
# the validated one. A PrintScreen picture shows the focused state's colour over the third button
# and the standard state's over the first, and the linear gauge the screen fills to a quarter shows its
# fill colour over the first quarter of its box and its back colour over the right half, and the
# input display shows the keyboard glyph of the validate key. Stopped by SIGTERM. The PNG is kept on failure.
#
#   UiElementsRunTest.sh <program> <region_colour_check> <screen-elements sample folder>
set -u

if [ -z "${Q_UI_ELEMENTS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_UI_ELEMENTS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
cd "$3" || { echo "FAIL: no screen-elements sample folder $3"; exit 1; }

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The button state colours (tools/qrsc/MkUiElements.cpp): standard and hovered (focused).
standard_colour="70,70,90"
focused_colour="255,140,0"
# The gauge's fill and back colours.
fill_colour="51,204,77"
back_colour="38,38,38"
# The keyboard atlas's first glyph, the validate key's.
glyph_colour="220,220,220"

start_program "$program"
wait_for "Elements screen: .* shown with 3 navigables"
wait_for "Elements screen: focus on Play"

focused() { grep -q "Elements screen: focus on $1" "$out"; }
hold_key_until Down focused Options || fail "Down did not move the focus to Options"
hold_key_until Down focused Quit || fail "a second Down did not move the focus to Quit"
hold_key_until Return grep -q "Elements screen: validated Quit" "$out" || fail "Return did not validate Quit"

play=$(line_of "Elements screen: focus on Play")
options=$(line_of "Elements screen: focus on Options")
quit=$(line_of "Elements screen: focus on Quit")
validated=$(line_of "Elements screen: validated")
[ "$play" -lt "$options" ] && [ "$options" -lt "$quit" ] && [ "$quit" -lt "$validated" ] ||
    fail "the focus did not go Play, Options, Quit before the validation"
grep "Elements screen: validated" "$out" | grep -qv "validated Quit" && fail "another navigable was validated"

# rect <name>: "x y w h" as logged.
rect() {
    sed -n "s/.*Elements screen: $1 at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1 \2 \3 \4/p" "$out" | tail -1
}
read -r px py pw ph <<< "$(rect Play)"
read -r qx qy qw qh <<< "$(rect Quit)"
read -r gx gy gw gh <<< "$(rect Gauge)"
read -r kx ky kw kh <<< "$(rect Prompt)"
[ -n "${ph:-}" ] && [ -n "${qh:-}" ] && [ -n "${gh:-}" ] && [ -n "${kh:-}" ] ||
    fail "the buttons', the gauge's or the prompt's rectangles were not logged"

hold_key_until Print grep -q 'Screenshot: .*\.png' "$out" || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
# The buttons' texts lie over their middles: half of each button is enough.
"$check" "$shot" "$qx,$qy,$qw,$qh=$focused_colour@50" "$px,$py,$pw,$ph=$standard_colour@50" ||
    { echo "picture kept: $shot"; fail "the third button does not show the focused colour, or the first does"; }
# The checker leaves 3 pixels at each side: the quarter's rectangle reaches 3 pixels past its end.
"$check" "$shot" "$gx,$gy,$((gw / 4 + 3)),$gh=$fill_colour" "$((gx + gw / 2)),$gy,$((gw / 2)),$gh=$back_colour" ||
    { echo "picture kept: $shot"; fail "the gauge does not fill a quarter of its box"; }
"$check" "$shot" "$((gx + gw / 4 + 3)),$gy,$((gw / 4)),$gh=$fill_colour@20" &&
    { echo "picture kept: $shot"; fail "the gauge fills past a quarter of its box"; }
# The prompt shows the keyboard's glyph of the validate key.
"$check" "$shot" "$kx,$ky,$kw,$kh=$glyph_colour@40" ||
    { echo "picture kept: $shot"; fail "the input display does not show the validate key's keyboard glyph"; }
stop_program
echo "PASS"
