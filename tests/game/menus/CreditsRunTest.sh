#!/usr/bin/env bash
# The credits in the program, opened from the title menu at its normal start on a 640 x 360
# virtual X screen: they open with their four lines, are still scrolling four seconds of game time
# later, and PrintScreen pictures taken a second and three seconds in show the credits' text lower
# on the screen in the first than in the second: the column rises from below the bottom edge. They
# close by themselves once it has passed and give the title menu back. The pictures are kept on
# failure.
#
#   CreditsRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_CREDITS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CREDITS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 640x360x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The credits' text is white on their dark background (tools/qrsc/MkSettingsMenu.cpp), centred:
# the middle half of the columns holds it and none of the FPS counter and version texts.
text_colour="255,255,255"
text_columns="160,0,480,359"

row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}
# text_box <n>: takes the n-th PrintScreen picture and prints its text's "top bottom" rows, or
# "none" when no text shows.
text_box() {
    local shot result top bottom
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(logged_pictures | sed -n "${1}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    if result=$("$check" "$shot" "$text_colour" 40 20 box "$text_columns"); then
        read -r _ _ _ _ top _ bottom <<< "$result"
        echo "$top $bottom"
    else
        echo "none"
    fi
}
closed() { grep -q "Credits: closed" "$out"; }

start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
wait_game_time 0
step_key_until Down 0 0.3 row_is MAIN_BT_CREDIT || fail "Down did not select the Credits row"
hold_key_until Return grep -q "Credits: shown, 4 lines" "$out" || fail "Return on Credits did not show the four lines"
wait_game_time 0
start=$(game_time)
# The window fades in before the column moves.
wait_game_time 1
read -r top1 bottom1 <<< "$(text_box 1)"
wait_game_time 2
read -r top2 bottom2 <<< "$(text_box 2)"
shots=$(logged_pictures | tr '\n' ' ')
closed && fail "the credits closed within three seconds (kept: $shots)"
[ "$top1" != none ] && [ "$top2" != none ] || fail "no credits text on the screen (rows $top1, $top2; kept: $shots)"
# The text moved up by tens of pixels: 50 a second.
[ $((top1 - top2)) -ge 40 ] && [ $((bottom1 - bottom2)) -ge 40 ] ||
    fail "the credits text did not move up ($top1-$bottom1, then $top2-$bottom2; kept: $shots)"
wait_game_time 1
closed && fail "the credits closed within four seconds (kept: $shots)"
# They close by themselves and the title menu is back.
for _ in $(seq 1 1200); do
    closed && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
closed || fail "the credits did not close by themselves (kept: $shots)"
took=$(awk -v a="$start" -v b="$(game_time)" 'BEGIN { printf "%.1f", b - a }')
echo "passed: the credits text rose from rows $top1-$bottom1 to $top2-$bottom2 in two seconds; they closed after $took s of game time"
stop_program
