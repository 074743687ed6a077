#!/usr/bin/env bash
# The settings screen driven by a game pad, in the program from its normal start on a 320 x 180
# virtual X screen with private user folders: the program's virtual pad ("-virtualpad=") goes
# through the program's own pad path. The keys open Settings from the title menu; from there on
# only the pad acts: the D-pad's left and right move the text-language row (to Spanish and back
# to the default entry), its down moves the focus a row, the right shoulder turns to the sound
# page, Y asks before a page reset, B answers the question no (the settings stay open), and B
# again leaves the menu. No error is logged.
#
#   SettingsPadTest.sh <program>
set -u

if [ -z "${Q_SETTINGS_PAD_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_SETTINGS_PAD_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"
. "$(dirname "$0")/../../app/VirtualPadSupport.sh"

row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}
language='Settings menu: text language of the "GAM" slot: '
# pad <button> <line>: holds the pad button until the line is logged once more than before.
pad() {
    local before
    before=$(grep -c -- "$2" "$out")
    hold_pad_until "$1" logged $((before + 1)) "$2" || fail "the pad's $1 did not lead to '$2'"
}

start_switches=""
start_program "$program" "$pad_switch"
wait_for "Virtual pad: attached, its buttons read from "
wait_for "Game state pushed: qCEngagementGs"
press_until space grep -q "Main menu: shown" "$out" || fail "space did not show the title menu"
key_up_seen
step_key_until Down 0 0.3 row_is MAIN_BT_SETTINGS || fail "Down did not select the settings"
press_until Return grep -q "Settings menu: opened (title menu)" "$out" || fail "Return did not open the settings"
key_up_seen
wait_game_time 0.5

# The keys left player 1 on the keyboard: a first button takes player 1 to the pad (X does nothing
# in the menu), as a player picking up the pad does.
pad x "Game: player 1 on pad 0"
# The language row starts on the default entry, the last of its list: left is Spanish.
pad dpleft "$language"
grep -- "$language" "$out" | tail -1 | grep -q ": ES, taken at the next start" || fail "the D-pad's left did not reach ES"
pad dpright "$language"
grep -- "$language" "$out" | tail -1 | grep -q ": default, taken at the next start" || fail "the D-pad's right did not come back to the default entry"
pad dpdown "Settings menu: page 0 row 1 focused"
pad rightshoulder "Settings menu: page 1"
pad y 'Message: ".*" shown (kind 1)'
wait_for 'Message: ".*" takes keys'
pad b 'Message: ".*" answered no'
wait_game_time 1
grep -q "Settings menu: back" "$out" && fail "B on the reset question left the settings"
pad b "Settings menu: closed"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: the pad moved, turned, asked and left the settings menu"
