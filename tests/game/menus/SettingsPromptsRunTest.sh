#!/usr/bin/env bash
# The settings screen's prompt bar in the program, from its normal start on a 320 x 180 virtual X
# screen with private user folders: Settings from the title menu; the picture taken once the screen
# has faded in shows the prompt bar's light captions over the dark backdrop along the bottom right,
# inside the window. A mouse click on the reset button "OTHER_INPUT" (its caption found in that
# picture), and then Delete, press it, which asks before a page reset; yes resets page 0; Escape
# presses the back prompt's button, which leaves the settings. No error is logged. The picture is
# kept on failure. Further program switches (such as -framedelay=0.5) come after the checks.
#
#   SettingsPromptsRunTest.sh <program> <colour_check> [program switch...]
set -u

if [ -z "${Q_SETTINGS_PROMPTS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_SETTINGS_PROMPTS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
shift 2
width=320
height=180

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}
start_switches=""
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "space did not show the title menu"
step_key_until Down 0 0.3 row_is MAIN_BT_SETTINGS || fail "Down did not select the settings"
press_until Return grep -q "Settings menu: opened (title menu)" "$out" || fail "Return did not open the settings"
key_up_seen
# The content fades in over a quarter of a second.
wait_game_time 1
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(logged_pictures | sed -n 1p)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
# The captions' light pixels in the bottom band's right two thirds, clear of the window's edges.
box=$("$colour_check" "$shot" 235,235,235 25 20 box "100,150,319,179") || fail "no prompt captions in the picture (kept: $shot)"
echo "$box" | awk -v w="$width" -v h="$height" '{ exit !($4 >= w / 3 && $6 < w - 1 && $5 > h * 0.85 && $7 < h - 1) }' ||
    fail "the prompt captions ($box) are not inside the bottom band (kept: $shot)"
echo "prompt captions: $box"
[ -n "${Q_KEEP_PICTURES:-}" ] && cp "$shot" "$Q_KEEP_PICTURES"
# The reset button's caption, clear of the restart note on the left and of the back prompt.
reset=$("$colour_check" "$shot" 200,200,200 60 10 box "110,150,190,179") || fail "no reset caption in the picture (kept: $shot)"
echo "reset caption: $reset"
# A click on the reset button, then the reset input, press it, which asks before the page's reset;
# yes resets it.
for n in 1 2; do
    asked=$(wc -l < "$out")
    if [ "$n" = 1 ]; then
        click_at $(echo "$reset" | awk '{ printf "%d %d", $2 + 0.5, $3 + 0.5 }')
        wait_for_after "$asked" "Settings menu: reset button pressed"
    else
        press_until Delete logged 2 "Settings menu: reset button pressed" || fail "Delete did not press the reset button"
    fi
    message_yes "$asked"
    press_until Return logged "$n" "Settings menu: page 0 reset" || fail "yes did not reset page 0"
    wait_for_after "$asked" '" answered yes'
    key_up_seen
    wait_game_time 1
done
# Escape presses the back prompt's button.
press_until Escape grep -q "Settings menu: back button pressed" "$out" || fail "Escape did not press the back prompt"
wait_for "Settings menu: closed"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $shot)"
stop_program
echo "passed: the settings screen's prompt bar shows, its reset button resets the page and its back button leaves"
