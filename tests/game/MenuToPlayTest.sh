#!/usr/bin/env bash
# From the program's normal start through the front door into play, on a 356 x 200 virtual X screen
# with private user folders: a key at the engagement, New game in slot 1 at the normal difficulty
# (the save slots, the confirmation and the difficulty select); the log shows the data's loading
# screen shown and finished behind the engagement, the game prepared (the scene's loading screen
# shown with the start level's picture) before the play state is pushed, the sample player's level (by its stream) requested as the first play level, the
# in-game settings level loaded and its music started, the scene's loading screen shown, finished and hidden around the level's
# load (never the main menu's own screen), the menu music stopped, the HUD shown and the sample quest's message on its quest panel; the focused
# title-menu row bounces, the level's titles slide in and the last heart beats; a
# PrintScreen picture holds the heart's red in its top-left sixth and the lit floor in its lower
# part; W held walks the player ("Sample player: walked 3 m"). The 3D frame is skipped under the
# engagement's opaque panel and drawn again in play. No error is logged. The picture is
# kept on failure.
#
#   MenuToPlayTest.sh <program> <colour_check>
set -u

if [ -z "${Q_MENU_PLAY_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_MENU_PLAY_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
width=356
height=200
heart="230,30,50"
floor="240,240,240"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
# The engagement's opaque panel covers the whole window: the 3D frame under it is not drawn.
grep -q "Render: the 3D frame is skipped while an opaque UI window covers the view" "$out" ||
    fail "the 3D frame was drawn under the engagement's opaque panel"
# The focused title-menu row plays the shared "Bouncy" of the root level.
wait_for 'UI: ".*" plays "Bouncy"'
# Behind the engagement the data's loading screen showed and finished before the menu came.
grep -q "Loading screen (data): shown" "$out" || fail "the data's loading screen was not shown"
grep -q "Loading screen (data): finished" "$out" || fail "the data's loading screen did not finish"
new_game_in_slot_1 0
wait_for "qCTkPlayGs: a new game in save slot 1 at difficulty 1, from level 0"
wait_for 'qCTkPlayGs: play level 0 is Levels\\Game\\Sample_Player.level.ot'
# Play loads the in-game settings level, whose game event plays as the level's music.
wait_for 'qCTkPlayGs: Levels\\Game\\InGame_Settings.level.ot loaded'
wait_for 'qCTkPlayGs: level music Music/Main started'
# The menu's own stop once play starts (the settings' voice language stopped it at the front door).
wait_for_after "$(line_of 'qCTkPlayGs: level music Music/Main started')" 'Music: sound object "MAINMENU" stopped'
# The scene's loading screen comes up for the play level, which loads once it has faded in; it
# finishes when the level set is applied and then fades out.
wait_for "Loading screen (level): hidden"
# line_after <text> <line>: the first line after that one holding the text.
line_after() { awk -v n="$2" -v t="$1" 'NR > n && index($0, t) { print NR; exit }' "$out"; }
# The slot's choice prepares the game: the scene's loading screen, with the start level's picture,
# comes up before the play state is pushed, and play's level request loads behind it.
at=$(line_after "Game: prepare a new game in save slot 1, the loading screen shows level 0" 0)
for step in "Loading screen (level): the picture and name of level 0" \
    "Loading screen (level): shown, fade 0.50 s, manual finish, progress shown" "Game state pushed: qCTkPlayGs" \
    "qCTkPlayGs: play level 0 is" "Game: play level 0 requested" "Loading screen (level): load starts" \
    "Loading screen (level): finished" "Game: level set of level 0 applied" "Loading screen (level): hidden"; do
    [ -n "$at" ] && at=$(line_after "$step" "$at")
    [ -n "$at" ] || fail "'$step' was not logged in its turn around the play level's load"
done
# The main menu's own screen is for the way back from play: a game started from the menu never shows it.
grep -q "Loading screen (main menu): shown" "$out" && fail "the main menu's own loading screen was shown for the play level"
wait_for "HUD shown"
# The level's titles slide in, and the last heart beats.
wait_for 'HUD: titles of level 0, sliding in with "HorizontalSlideFromLeft"'
wait_for 'UI: "LIFE_TEMPLATE" plays "Bouncy\(Heart\|Sparkle\)" (loop)'
# The sample's quest starts with the level: its message reaches the HUD's quest panel.
wait_for "HUD: quest panel shows"
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
# In play nothing covers the view: the 3D frame is drawn again, once.
wait_for "Render: the 3D frame is drawn again"
[ "$(grep -c "Render: the 3D frame is drawn again" "$out")" -eq "$(grep -c "Render: the 3D frame is skipped" "$out")" ] ||
    fail "the 3D frame's skips and resumptions do not pair up"
wait_game_time 1
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(logged_pictures | sed -n 1p)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
shots+=("$shot")
box=$("$colour_check" "$shot" "$heart" 30 20 box) || fail "no heart in the picture (kept: $shot)"
echo "$box" | awk -v w="$width" -v h="$height" '{ exit !($6 < w / 3 && $7 < h / 3) }' ||
    fail "the heart's pixels ($box) reach beyond the top-left sixth (kept: $shot)"
ground=$("$colour_check" "$shot" "$floor" 30 200 box) || fail "no lit floor in the picture (kept: $shot)"
echo "$ground" | awk -v h="$height" '{ exit !($7 > h * 2 / 3) }' ||
    fail "the floor ($ground) does not reach the lower part of the picture (kept: $shot)"
hold_key_until w logged 1 "Sample player: walked 3 m" || fail "the player did not walk 3 m with W held"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $shot)"
stop_program
echo "passed"
