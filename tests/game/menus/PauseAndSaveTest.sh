#!/usr/bin/env bash
# From the program's normal start into play and the pause, on a 356 x 200 virtual X screen with
# private user folders: a key at the engagement, New game in slot 1 at the hard difficulty (the save
# slots, the confirmation, the difficulty select); in play Escape pauses the game on the pause page
# ("qCTkGamePauseGs" logged, the scene's clock standing still while it is open); a PrintScreen
# picture shows the pause page's panel colour over most of the picture; Page Down shows the map page
# and the collection page, Page Up the pause page again; the character button opens the character
# select, which Escape closes; the skins button opens the skin select, where Right focuses the next
# set and Return chooses it, refreshing the player's costume; Down to the quit button, Return, Left
# to yes and Return go back to the main menu behind the menu's own loading screen, shown at once
# over black until play has gone, the scene's clock going on from where it stopped; the level played
# is unloaded, and the menu's background level, out of the scene during play, comes back. Continue
# then plays a second game in the same run, whose level is asked for and applied again.
# Walking through the walkway's checkpoint saves slot 1 (reason "Checkpoint", its file in the
# private $XDG_DATA_HOME). A second run: Load shows slot 1's summary (the difficulty, the completion saved, a play time above 0) and
# continues it with the player at the checkpoint and the sample's saved counter at the 1 that J gave
# it before the save. A third run opens on Continue (the profile's last slot), which plays slot 1
# from its checkpoint, and a respawn there ("-respawnat=") restarts the scene, activates that
# checkpoint (of no level) again where it stands without asking for a level, and puts the player
# back at it. No error is logged. The picture is kept on failure. A run before these opens the pause
# while the quests sample's errand runs: its quest panel and rows, and the settings opened from it
# on their own backdrop.
#
#   PauseAndSaveTest.sh <program> <colour_check>
set -u

if [ -z "${Q_PAUSE_SAVE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PAUSE_SAVE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
width=356
height=200
panel="140,51,153"

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The gameplay sample makes its second checkpoint current soon after its level starts: it belongs
# to the samples a run without the menus shows, and a game from the menus never loads it (its
# checkpoint would become the game's and the slot would be saved there).
checkpoint_b="sample: checkpoint B current"
no_samples_checkpoint() {
    grep -q -- "$checkpoint_b" "$out" && fail "the gameplay sample's checkpoint B became current ($1)"
    return 0
}

shots=()
start_switches=""

# A run of its own before the others, its user folders emptied after it: the pause page's first
# opening after New game, while the quests sample's errand (the level's main quest, which holds the
# character) runs. Its quest panel reads the errand's title, objective and details, none of them a
# missing sentence's marker, and its rows are those of every opening, the character's row greyed
# in its place: seven row panels down the buttons' column (colour_runs_check, built beside the
# colour check). Settings from the page stand on their own backdrop over the whole picture, none of
# the pause page's panel showing through.
runs_check="$(dirname "$colour_check")/colour_runs_check"
[ -x "$runs_check" ] || fail "colour_runs_check is not beside $colour_check"
row_panel="242,230,204"
# row_panels <picture>: the number of the pause rows' panels down their column.
row_panels() { "$runs_check" "$1" "$row_panel" 12 | awk '{ print $2 }'; }
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 1
wait_for 'HUD: quest panel shows "Sample errand"'
press_until Escape grep -q "Game state pushed: qCTkGamePauseGs" "$out" || fail "Escape did not push the first pause"
wait_for 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
wait_for 'Pause: quest panel "Sample errand", "Collect three parcels", "The parcels wait by the lift"'
grep -q "<local sentence" "$out" && fail "a text showed a missing sentence's marker"
sleep 1.5
press_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot of the first pause"
shot=$(logged_pictures | sed -n 1p)
shots+=("$shot")
rows=$(row_panels "$shot")
[ "${rows:-0}" -eq 7 ] || fail "the first pause shows ${rows:-no} row panels, not the seven of every opening (kept: $shot)"
pause_down_to BT_SETTINGS || fail "Down did not reach the settings button"
press_until Return grep -q "Settings menu: opened (in game)" "$out" || fail "Return on the settings button did not open the settings"
sleep 1.5
press_until Print logged 2 'Screenshot: .*\.png' || fail "no screenshot of the settings over the pause"
shot=$(logged_pictures | sed -n 2p)
shots+=("$shot")
"$colour_check" "$shot" "$panel" 30 100 > /dev/null && fail "the pause page's panel shows through the settings (kept: ${shots[*]})"
# The settings' own backdrop (15, 31, 26) over at least half of the picture.
"$colour_check" "$shot" 15,31,26 8 $((width * height / 2)) > /dev/null ||
    fail "the settings' backdrop does not cover the picture (kept: ${shots[*]})"
press_until Escape grep -q "Game state popped: qCTkSettingsMenuGs" "$out" || fail "Escape did not close the settings"
grep -q "ERROR" "$out" && fail "errors were logged in the first pause's run"
stop_program
rm -f "${shots[@]}"
shots=()
rm -rf "${XDG_DATA_HOME:?}"/* "${XDG_CONFIG_HOME:?}"/*

start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 1
wait_for "qCTkPlayGs: a new game in save slot 1 at difficulty 2, from level 0"
wait_for "HUD shown"
wait_for "Sample player: landed"
# The level's start saved the game, and so do the quests sample's quest as it ends (at 11 s) and
# the combat sample's zone once it is cleansed (at 14.3 s: its level is then fully healed): for 20 s
# of game time after the last save a checkpoint asks for no save.
wait_for "Game: slot 1 saved at level 0"
wait_for "Sample quests: quest completed"
wait_for 'Game: save requested, reason "Level Fully Healed"'
wait_for "Sample combat: the zone was cleansed"
wait_game_time 20
# J counts the sample's saved counter up to 1 before the checkpoint's save.
press_until j logged 1 "Sample player: the saved counter counted up" || fail "J did not count the saved counter up"
hold_key_until w logged 1 "Game: slot 1 saved at level 0, checkpoint 'SamplePlayerWalkway'" ||
    fail "walking through the walkway's checkpoint saved no game"
grep -q 'Game: save requested, reason "Checkpoint"' "$out" || fail "no save with the reason Checkpoint was asked for"
wait_for "Saves: slot 1 written to"
[ -f "$XDG_DATA_HOME/Tiklins/GameSave_1.ob" ] || fail "slot 1's file is not in $XDG_DATA_HOME/Tiklins"
grep -q "the saved counter reached 2" "$out" && fail "one press took the saved counter to 2"
wait_game_time 1

press_until Escape grep -q "Game state pushed: qCTkGamePauseGs" "$out" || fail "Escape did not push the pause"
wait_for 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
paused_at=$(sed -n 's/.*qCTkGamePauseGs: the game is paused on .* at scene time \([0-9.]*\) s.*/\1/p' "$out" | tail -1)
sleep 1.5
press_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(logged_pictures | sed -n 1p)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
shots+=("$shot")
box=$("$colour_check" "$shot" "$panel" 30 2000 box) || fail "no pause page in the picture (kept: $shot)"
echo "$box" | awk -v w="$width" -v h="$height" '{ exit !($6 - $4 > w / 2 && $7 - $5 > h / 2) }' ||
    fail "the pause page's panel ($box) covers less than half the picture each way (kept: $shot)"
rows=$(row_panels "$shot")
[ "${rows:-0}" -eq 7 ] || fail "the pause shows ${rows:-no} row panels, not the seven of the first opening (kept: $shot)"

# Page Down shows the map page, then the collection page with every upgrade and colour; Page Up
# goes back to the pause page.
press_until Next grep -q 'qCTkGamePauseGs: page "Menu Fast Travel" shown' "$out" || fail "Page Down did not show the map page"
press_until Next grep -q 'qCTkGamePauseGs: page "Menu Collection" shown' "$out" || fail "Page Down did not show the collection page"
grep -q "Collection: 19 upgrades and 5 colours, upgrade 16 focused" "$out" || fail "the collection page did not find its upgrades and colours"
# The map names its levels, and the current one's arrow runs the screen's own animation.
grep -q 'Map: 15 levels, level 0 current ("Tuto")' "$out" || fail "the map page did not show its levels' titles"
grep -q 'Map: level 0.s arrow runs "SelectedMap"' "$out" || fail "the current level's arrow did not run \"SelectedMap\""
# Behind the pause, the backdrop of the level being played.
grep -q "Menus: background of level 0" "$out" || fail "the pause did not show the played level's backdrop"
press_until Prior grep -q 'qCTkGamePauseGs: page "Menu Pause" shown' "$out" || fail "Page Up did not show the pause page again"

# The character button opens the character select (only the first character playable in the
# sample, the second played, as in every new game); Escape closes it and leaves the pause open.
pause_down_to BT_CHANGE_TIKLIN || fail "Down did not reach the character button"
press_until Return grep -q "Character select: 1 of 4 characters playable, character 1 current" "$out" ||
    fail "Return on the character button did not open the character select"
press_until Escape grep -q "Game state popped: qCTkCharacterSelectMenuGs" "$out" || fail "Escape did not close the character select"
grep -q "Game state popped: qCTkGamePauseGs" "$out" && fail "closing the character select closed the pause"
# The skins button opens the skin select over the played level's backdrop; Right focuses the next
# set, Return chooses it, and the player refreshes its costume (the played character's of the set).
pause_down_to BT_SKINS || fail "Down did not reach the skins button"
backdrops=$(grep -c "Menus: background of level 0" "$out")
press_until Return grep -q "Skin select: opened with set 0 in use" "$out" || fail "Return on the skins button did not open the skin select"
logged $((backdrops + 1)) "Menus: background of level 0" || fail "the skin select did not show the played level's backdrop"
press_until Right grep -q "Skin select: set 1 focused" "$out" || fail "Right did not focus the next set"
press_until Return grep -q "Skin select: set 1 applied" "$out" || fail "Return did not apply the focused set"
grep -q "Skin select: set 0 applied" "$out" && fail "Return applied the set in use, not the focused one"
grep -q "Player: character 1 in costume 2" "$out" || fail "the player did not refresh its costume"
wait_for "Skin select: closed (set chosen)"
pause_down_to BT_QUIT || fail "Down did not reach the quit button"
press_until Return grep -q 'Message: .* shown (kind 1)' "$out" || fail "Return on quit did not ask for confirmation"
message_yes
press_until Return grep -q "Pause: quit to the main menu confirmed" "$out" || fail "Return on Yes did not confirm"
wait_for "Game state popped: qCTkPlayGs"
# The way back is covered at once, over black, by the main menu's own loading screen, which the
# menu stops once play has gone.
wait_for "Loading screen (main menu): finished"
line_of() { grep -n -- "$1" "$out" | head -1 | cut -d: -f1; }
covered=$(line_of "Loading screen (main menu): shown, fade 0.00 s, manual finish, progress off, at once over black")
popped=$(line_of "Game state popped: qCTkPlayGs")
uncovered=$(line_of "Loading screen (main menu): finished")
[ -n "$covered" ] && [ "$covered" -lt "$popped" ] && [ "$popped" -lt "$uncovered" ] ||
    fail "the main menu's screen did not cover the way back at once until play had gone (lines ${covered:-none}, $popped, $uncovered)"
# Leaving play stops its music and unloads the in-game settings level.
wait_for "qCTkPlayGs: level music stopped"
wait_for 'qCTkPlayGs: Levels\\Game\\InGame_Settings.level.ot unloaded'
went_on=$(sed -n 's/.*qCTkGamePauseGs: the game goes on from scene time \([0-9.]*\) s.*/\1/p' "$out" | tail -1)
[ -n "$paused_at" ] && [ "$paused_at" = "$went_on" ] ||
    fail "the scene's clock moved during the pause (paused at ${paused_at:-?} s, went on at ${went_on:-?} s)"
# The level played leaves with play; the title menu's background level, out of the scene while
# play covered the menu, is loaded again once play has gone.
wait_for 'qCTkPlayGs: game level Levels\\Game\\Sample_Player.level.ot unloaded'
wait_for 'Main menu: background level Ui\\Menus\\MainMenuBackground.level.ot loaded'
background_out=$(line_of 'Main menu: background level Ui\\Menus\\MainMenuBackground.level.ot unloaded')
background_back=$(grep -n -- 'Main menu: background level Ui\\Menus\\MainMenuBackground.level.ot loaded' "$out" | tail -1 | cut -d: -f1)
first_play=$(line_of "Game state pushed: qCTkPlayGs")
[ -n "$background_out" ] && [ "$first_play" -lt "$background_out" ] && [ "$background_out" -lt "$popped" ] &&
    [ "$popped" -lt "$background_back" ] ||
    fail "the menu's background level was not out of the scene during play only (lines ${background_out:-none}, $first_play, $popped, $background_back)"
# A second game in the same run: Continue, now that slot 1 is saved, asks for the play level again
# and its level set is applied again.
press_until Up grep -q "Main menu: row MAIN_BT_CONTINUE selected" "$out" || fail "Up did not select Continue after the game"
# The menu's background level started the scene again: its clock stands at the marks already
# logged for a while, so a frame after the key is waited for by the clock (key_up_seen).
key_up_seen
press_until Return logged 2 "Game state pushed: qCTkPlayGs" || fail "Return on Continue did not start a second game"
second_play=$(grep -n -- "Game state pushed: qCTkPlayGs" "$out" | tail -1 | cut -d: -f1)
wait_for_after "$second_play" "qCTkPlayGs: continuing save slot 1 at level 0, difficulty 2"
wait_for_after "$second_play" "Game: play level 0 requested"
wait_for_after "$second_play" "Game: level set of level 0 applied"
wait_for_after "$second_play" "Main menu: background level Ui\\Menus\\MainMenuBackground.level.ot unloaded"
wait_for_after "$second_play" "HUD shown"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $shot)"
# The new game's first save starts at 0 %: the sample's levels and districts have forest care still
# to earn. What the slot last kept of the completion is what its summary shows.
first=$(sed -n "s/.*Game: slot 1 saved at level .*, completion \([0-9.e-]*\)$/\1/p" "$out" | head -1)
awk -v c="${first:-x}" 'BEGIN { exit !(c == 0) }' || fail "the new game in slot 1 was first saved with a completion of ${first:-?}"
completion=$(sed -n "s/.*Game: slot 1 saved at level .*, completion \([0-9.e-]*\)$/\1/p" "$out" | tail -1)
awk -v c="${completion:-x}" 'BEGIN { exit !(c >= 0 && c <= 1) }' || fail "slot 1 was saved with a completion of ${completion:-?}"
percent=$(awk -v c="$completion" 'BEGIN { printf "%d", int(c * 100) }')
no_samples_checkpoint "first run"
stop_program

# The second run: Load shows slot 1's summary and continues its game at its checkpoint.
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
grep -q "Root: player data: 1 of 3 save slots in use" "$out" || fail "the second run did not find slot 1"
[ -f "$XDG_DATA_HOME/Tiklins/PlayerProfile.ob" ] || fail "the player profile is not in $XDG_DATA_HOME/Tiklins"
grep -q "Main menu: shown with a current save" "$out" || fail "the title menu did not see slot 1 as the current save"
press_until Down grep -q "Main menu: row MAIN_BT_NEW selected" "$out" || fail "Down did not select New game"
wait_game_time 0
press_until Down grep -q "Main menu: row MAIN_BT_LOAD selected" "$out" || fail "Down did not select Load"
wait_game_time 0
press_until Return grep -q "Save menu: opened for loading" "$out" || fail "Return on Load did not open the save slots"
grep -q "Menus: background of the menus" "$out" || fail "the save menu without a game did not show the default backdrop"
# A frame sees the tap's key go up, so that the slot's Return is a new press.
key_up_seen
summary=$(grep "Save menu: slot 1: " "$out" | tail -1)
echo "$summary" | grep -q "Game 1, .*, Hard, $percent %, 0 h [0-9]* min" ||
    fail "slot 1's summary is not Hard with its $percent % and play time ($summary)"
played=$(echo "$summary" | sed -n 's/.*(\([0-9.]*\) s played).*/\1/p')
awk -v p="${played:-0}" 'BEGIN { exit !(p > 0) }' || fail "slot 1 shows no play time ($summary)"
grep -q "Save menu: slot 2: empty" "$out" || fail "slot 2 is not shown empty"
hold_key_until Return grep -q "Game state pushed: qCTkPlayGs" "$out" || fail "Return on slot 1 did not continue its game"
wait_for "qCTkPlayGs: continuing save slot 1 at level 0, difficulty 2"
continued_at_checkpoint 1 SamplePlayerWalkway
# The slot's scene state gave the counter back its 1: one press takes it to 2.
grep -q "Game: slot 1's scene state applied, [1-9][0-9]* objects of" "$out" || fail "slot 1's scene state was not applied"
press_until j logged 1 "Sample player: the saved counter counted up" || fail "J did not count the saved counter up"
wait_for "Sample player: the saved counter reached 2"
no_samples_checkpoint "second run"
grep -q "ERROR" "$out" && fail "errors were logged in the second run"
stop_program
rm -f "$out"

# The third run: the title menu opens on Continue, which plays slot 1 from its checkpoint; two
# seconds of game time after the level is there the player respawns ("-respawnat="): with the play
# state on the stack the scene restarts, the slot's save is applied again and the player is back at
# its checkpoint.
start_program "$program" "-respawnat=2"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
grep -q "Main menu: row MAIN_BT_CONTINUE selected" "$out" || fail "Continue was not selected with slot 1 saved"
wait_game_time 0
press_until Return grep -q "Game state pushed: qCTkPlayGs" "$out" || fail "Return on Continue did not start play"
grep -q "Main menu: row MAIN_BT_CONTINUE validated" "$out" || fail "the row validated was not Continue"
wait_for "qCTkPlayGs: continuing save slot 1 at level 0, difficulty 2"
wait_for "Game: slot 1 continued at checkpoint 'SamplePlayerWalkway'"
wait_for "Game: respawn with the play state: the scene restarted at level 0, save data applied, checkpoint 'SamplePlayerWalkway', player at"
[ "$(grep -c "Game: respawn with the play state" "$out")" -eq 1 ] || fail "the player respawned more than once"
# The restart is covered by the scene's loading screen at once over black, without its gauge.
grep -q "Loading screen (level): shown, fade 0.00 s, manual finish, progress off, at once over black" "$out" ||
    fail "the respawn's restart did not show the loading screen at once without progress"
# The walkway's checkpoint belongs to no level: it is activated again where it stands, no level asked for.
[ "$(grep -c "Game: respawn: moving checkpoint 'SamplePlayerWalkway' activated again where it is" "$out")" -eq 1 ] ||
    fail "the respawn did not activate the walkway's checkpoint again once"
checkpoint=$(grep "Game: slot 1 continued at checkpoint" "$out" | tail -1 | sed 's/.*SamplePlayerWalkway. (\(.*\)), player at .*/\1/')
respawned=$(grep "Game: respawn with the play state" "$out" | tail -1 | sed 's/.*player at (\(.*\))$/\1/')
echo "$checkpoint $respawned" | tr -d ',' |
    awk '{ d = sqrt(($1 - $4) ^ 2 + ($2 - $5) ^ 2 + ($3 - $6) ^ 2); exit !(NF == 6 && d <= 0.5) }' ||
    fail "the respawned player ($respawned) is not within 0.5 m of the checkpoint ($checkpoint)"
no_samples_checkpoint "third run"
grep -q "ERROR" "$out" && fail "errors were logged in the third run"
stop_program
echo "passed: paused at scene time $paused_at s, back to the main menu, slot 1 loaded ($played s played, $percent % complete, its saved counter back) and continued, respawned at ($respawned) by its checkpoint ($checkpoint)"
