#!/usr/bin/env bash
# The developer save list in the program, from a copy of the sample data whose internal settings
# allow cheats and whose "_Cheat_Saves" folder holds two files: the title menu shows its developer
# row, Return there lists both files on the list's screen, Down highlights the second, Return picks
# it (the title menu is asked to play from it, which the game cannot read yet: it stays) and
# Escape after a second opening closes the list. No error is logged.
#
#   CheatSavesRunTest.sh <program>
set -u

if [ -z "${Q_CHEAT_SAVES_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CHEAT_SAVES_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
data=$(pwd)

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The copy the cheats are allowed in; the sample data stays as it is.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$data/TiklinsResources" "$data/CommonResources" "$copy/" || fail "the sample data could not be copied"
printf '[Watermark]\nenableAll=1\n[Cheats]\ncheatsAllowed=1\n' > "$copy/TiklinsResources/EngineSettingsInternal.ini"
mkdir -p "$copy/TiklinsResources/_Cheat_Saves/Older"
echo "first" > "$copy/TiklinsResources/_Cheat_Saves/First.ob"
echo "second" > "$copy/TiklinsResources/_Cheat_Saves/Second.ob"
cd "$copy" || fail "no copy of the sample data"

row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}
select_row() {
    step_key_until "$1" 0 0.3 row_is "$2" || fail "$1 did not select $2"
}
press() {
    hold_key_until "$1" grep -q -- "$2" "$out" || fail "$1 did not lead to '$2'"
    wait_game_time 0
}

start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
select_row Down MAIN_BT_CHEAT_SELECT_SAVE
press_until Return grep -q "Developer saves: 2 listed" "$out" || fail "Return did not list the developer saves"
key_up_seen
grep -q "Cheat_SaveSelectMenu.level.ot: not loaded" "$out" && fail "the list's screen did not load"
grep -q "Developer saves: listed in cheat mode only" "$out" && fail "the cheat mode was not seen"
second=$(sed -n 's/.*Developer saves: 2 - \(.*\)$/\1/p' "$out" | head -1)
[ -n "$second" ] || fail "no second entry listed"
grep -q "Developer saves: .*Older" "$out" && fail "a sub-folder was listed"
wait_game_time 0.5
press_until Down grep -q "Developer saves: 2 - $second highlighted" "$out" || fail "Down did not highlight the second entry"
key_up_seen
press_until Return grep -q "Developer saves: _Cheat_Saves\\\\$second chosen" "$out" || fail "Return did not pick the entry"
key_up_seen
wait_for "Main menu: no play from the save file .*_Cheat_Saves\\\\$second"
wait_game_time 1
# Opened again, Escape closes it and the title menu takes the keys back.
wait_for "Game state popped: qCTkCheat_SaveSelectMenuGs"
press_until Return sh -c "[ \$(grep -c 'Developer saves: 2 listed' '$out') -ge 2 ]" || fail "Return did not open the list again"
key_up_seen
wait_game_time 0.5
press_until Escape sh -c "[ \$(grep -c 'Game state popped: qCTkCheat_SaveSelectMenuGs' '$out') -ge 2 ]" ||
    fail "Escape did not close the list"
grep "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: the developer saves listed, highlighted and picked"
