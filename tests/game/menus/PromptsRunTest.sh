#!/usr/bin/env bash
# The back and select prompts in the program at its normal start on a 1280 x 720 virtual X
# screen: on the title menu and on the save slots of New game each reads on one line, in PrintScreen
# pictures: their white text along the bottom is one text line high. The pictures are kept on
# failure.
#
#   PromptsRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_PROMPTS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PROMPTS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 1280x720x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The prompts sit in the bottom tenth of the right half, their text 5 % of the screen high (36
# rows, tools/qrsc): a wrapped label adds a line below. The version text in the corner is left out.
prompt_region="640,600,1170,719"
one_line=44

# prompts_on_one_line <n> <screen>: the n-th PrintScreen picture shows the prompts' text one line high.
prompts_on_one_line() {
    local shot result top bottom
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(logged_pictures | sed -n "${1}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    result=$("$check" "$shot" 255,255,255 40 20 box "$prompt_region") || fail "no prompt text on the $2 (kept: $shot)"
    read -r _ _ _ _ top _ bottom <<< "$result"
    [ $((bottom - top)) -le "$one_line" ] || fail "the $2's prompts take more than one line, rows $top-$bottom (kept: $shot)"
}

start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
wait_game_time 0.5
prompts_on_one_line 1 "title menu"
press_until Return grep -q "Save menu: opened for a new game" "$out" || fail "Return on New game did not open the save slots"
wait_game_time 0.5
prompts_on_one_line 2 "save slots"
echo "passed: the prompts read on one line on the title menu and the save slots"
stop_program
