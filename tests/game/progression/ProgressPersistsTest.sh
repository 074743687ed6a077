#!/usr/bin/env bash
# Progress kept across runs, on a 356 x 200 virtual X screen with private user folders. The first
# run starts a new game in slot 1 and walks the player from the spawn to the level's one
# hard-currency piece: it is taken ("Collectibles: hard currency 1 of 1"), the level's
# collectibles are complete and slot 1's file "GameSave_1" is written. The second run continues
# slot 1: the piece shows already collected. Then slot 1's file is damaged: the third run reads its
# backup copy (logged) and continues from it. No error is logged but the damaged file's refusal.
#
#   ProgressPersistsTest.sh <program>
set -u

if [ -z "${Q_PROGRESS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PROGRESS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

slot_file="$XDG_DATA_HOME/Tiklins/GameSave_1.ob"

# to_main_menu: through the engagement to the main menu.
to_main_menu() {
    wait_for "Game state pushed: qCEngagementGs"
    hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
}

# continue_slot_1: Continue (the profile's last slot) plays slot 1.
continue_slot_1() {
    grep -q "Main menu: row MAIN_BT_CONTINUE selected" "$out" || fail "Continue was not selected with slot 1 saved"
    wait_game_time 0
    press_until Return grep -q "Game state pushed: qCTkPlayGs" "$out" || fail "Return on Continue did not start play"
    wait_for "qCTkPlayGs: continuing save slot 1 at level 0"
}

start_switches=""
start_program "$program"
to_main_menu
new_game_in_slot_1 1
wait_for "Sample player: landed"
wait_for "Game: slot 1 saved at level 0"
# The piece stands to the spawn's side, off the walk along the walkway.
hold_key_until a logged 1 "Collectibles: hard currency 1 of 1" ||
    fail "walking aside from the spawn took no hard currency"
grep -q 'Game: save requested, reason "Level Collectibles all picked"' "$out" ||
    fail "the level's last hard currency asked for no save"
wait_for "Saves: GameSave_1 written"
[ -f "$slot_file" ] || fail "slot 1's file is not in $XDG_DATA_HOME/Tiklins"
grep -q "ERROR" "$out" && fail "errors were logged in the first run"
stop_program
rm -f "$out"

# The second run: the piece, restored with slot 1, shows taken and gives nothing again.
start_program "$program"
to_main_menu
continue_slot_1
wait_for "Collectibles: already collected: Hard Currency 1"
grep -q "Collectibles: hard currency" "$out" && fail "the piece was given again"
grep -q "ERROR" "$out" && fail "errors were logged in the second run"
stop_program
rm -f "$out"

# Slot 1's file damaged: the third run reads its backup copy and plays on from it.
[ -f "$XDG_DATA_HOME/Tiklins/GameSave_1.BACKUP.ob" ] || fail "slot 1 has no backup copy"
printf 'damaged' > "$slot_file"
start_program "$program"
to_main_menu
grep -q "Saves: slot 1 (.*GameSave_1.*) could not be read: its backup copy was read instead" "$out" ||
    fail "the damaged slot's backup copy was not read"
continue_slot_1
# The damaged file's own refusal is the one error.
grep "ERROR" "$out" | grep -qv "GameSave_1.ob: .* is not a save image" && fail "errors were logged in the third run"
stop_program
rm -f "$out"
echo "progress kept across three runs"
