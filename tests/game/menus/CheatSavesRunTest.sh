#!/usr/bin/env bash
# The developer saves in the program, from a copy of the sample data whose internal settings allow
# cheats; its "_Cheat_Saves" folder holds the sample's developer save "SampleWalkway.ob", and the
# test adds a damaged file beside it and a sub-folder. The title menu shows its developer row;
# Return there lists both files; Down highlights the damaged one, and Return picks it: the game
# refuses it naming the file and the title menu stays. Opened again, Escape closes the list. Opened
# a third time, Down highlights the sample save and Return plays it: the player is placed at the
# save's walkway checkpoint in the player sample, the play is on screen (a PrintScreen picture,
# kept when Q_CHEAT_SAVES_SHOT names a file) and no error is logged but the damaged file's.
#
#   CheatSavesRunTest.sh <program> [program switch...]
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
shift
data=$(pwd)

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The copy the cheats are allowed in; the sample data stays as it is.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$data/TiklinsResources" "$data/CommonResources" "$copy/" || fail "the sample data could not be copied"
printf '[Watermark]\nenableAll=1\n[Cheats]\ncheatsAllowed=1\n' > "$copy/TiklinsResources/EngineSettingsInternal.ini"
[ -f "$copy/TiklinsResources/_Cheat_Saves/SampleWalkway.ob" ] || fail "the sample data holds no developer save"
mkdir -p "$copy/TiklinsResources/_Cheat_Saves/Older"
echo "damaged" > "$copy/TiklinsResources/_Cheat_Saves/Damaged.ob"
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

# open_list <times>: Return on the developer row opens the list for that many times in all.
open_list() {
    press_until Return sh -c "[ \$(grep -c 'Developer saves: 2 listed' '$out') -ge $1 ]" ||
        fail "Return did not list the developer saves (opening $1)"
    key_up_seen
    wait_game_time 0.5
}
# pick <file>: Down until the file's entry is highlighted (in this opening), then Return picks it.
pick() {
    local mark
    mark=$(wc -l < "$out")
    press_until Down sh -c "tail -n +$((mark + 1)) '$out' | grep -q 'Developer saves: [12] - $1 highlighted'" ||
        fail "Down did not highlight $1"
    key_up_seen
    press_until Return grep -q "Developer saves: _Cheat_Saves\\\\$1 chosen" "$out" || fail "Return did not pick $1"
    key_up_seen
}

start_switches=""
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
select_row Down MAIN_BT_CHEAT_SELECT_SAVE
open_list 1
grep -q "Cheat_SaveSelectMenu.level.ot: not loaded" "$out" && fail "the list's screen did not load"
grep -q "Developer saves: listed in cheat mode only" "$out" && fail "the cheat mode was not seen"
grep -q "Developer saves: [12] - SampleWalkway.ob$" "$out" || fail "the sample's developer save is not listed"
grep -q "Developer saves: [12] - Damaged.ob$" "$out" || fail "the damaged file is not listed"
grep -q "Developer saves: .*Older" "$out" && fail "a sub-folder was listed"

# The damaged file: refused naming it, the title menu stays.
pick Damaged.ob
wait_for "Main menu: no play from the save file .*_Cheat_Saves/Damaged.ob"
grep -q "ERROR.*Damaged.ob: the save file cannot be read as save data" "$out" || fail "the refusal does not name the file"
wait_for "Game state popped: qCTkCheat_SaveSelectMenuGs"
wait_game_time 1
grep -q "Game state pushed: qCTkPlayGs" "$out" && fail "the damaged file started play"

# Opened again, Escape closes it and the title menu takes the keys back.
open_list 2
press_until Escape sh -c "[ \$(grep -c 'Game state popped: qCTkCheat_SaveSelectMenuGs' '$out') -ge 2 ]" ||
    fail "Escape did not close the list"
wait_game_time 0.5

# The sample's developer save plays at its place.
open_list 3
pick SampleWalkway.ob
wait_for "Game: save file .*_Cheat_Saves/SampleWalkway.ob read into save slot 1: level 0, checkpoint 'SamplePlayerWalkway'"
wait_for "Main menu: play from the save file .*_Cheat_Saves/SampleWalkway.ob"
wait_for "Game state pushed: qCTkPlayGs"
wait_for "qCTkPlayGs: continuing save slot 1 at level 0, difficulty 0"
continued_at_checkpoint 1 SamplePlayerWalkway
wait_for "HUD shown"
wait_game_time 1
press_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(logged_pictures | head -1)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
[ -n "${Q_CHEAT_SAVES_SHOT:-}" ] && cp "$shot" "$Q_CHEAT_SAVES_SHOT"
grep "ERROR" "$out" | grep -v "Damaged.ob" && fail "errors were logged"
stop_program
echo "passed: the developer saves listed, a damaged one refused and the sample's played at its checkpoint"
