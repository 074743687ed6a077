#!/usr/bin/env bash
# The sample adventure's companion, quest and cutscene played from the program's normal start by keys
# alone, on a 356 x 200 virtual X screen with private user folders, at the lowest performance
# profile: a key at the engagement, New game in slot 1 at the hard difficulty, and then, each beat
# checked on its log line and on a PrintScreen picture that shows the player's flat violet body:
# - the companion joins: Escape, the pause's second-player button and Return join a second player
#   ("Game: player 2 joined"), for whom the player's controller spawns the companion ("Player:
#   companion spawned"); the second player's menu that follows is closed by Return on its pages;
# - the enemy: W walks the player along the walkway to the sprayer at its end, which gives the
#   spray ("Sample adventure: the sprayer taken", 'Game: ability "Spray" acquired'), and into the
#   yard beyond it, whose entrance starts the quest ("Sample adventure: quest started"); a metre on
#   the yard's enemy walks at the player ("Sample adventure: the enemy comes for the player"), who
#   stands, and strikes once near ("... the enemy attacks the player"); the left mouse button
#   sprays it ("... the spray hit the enemy") until it is beaten ("... the enemy is beaten");
# - the quest: W takes the player on over the yard's two tokens ("Sample adventure: token
#   taken", twice, the first objective) to the elder ("Sample adventure: the elder reached", the
#   second), which completes it ("Sample adventure: quest completed");
# - the quest's end starts its cutscene: its two lines in turn ("Cutscene: line
#   ADV_SAMPLE_Q01_L01_X_BRWN", then "..._L02_X_BRWN"), each moved on by E (a line stands a minute
#   without it), and its end ("Sample adventure: dialog ended").
# The test fails when a beat's line does not come or comes out of order, or the player leaves the
# picture. With "-framedelay=0.5" after the program the game runs at about two frames a second. No
# error is logged and no notification is empty. The pictures are kept on failure.
#
#   AdventureQuestRunTest.sh <program> <body_colour_check> [program switch...]
set -u

if [ -z "${Q_ADVENTURE_QUEST_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_ADVENTURE_QUEST_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
shift 2
# The body's flat violet as the game pipeline shows it, each with its tolerance per channel: over
# the lit sample's bright checker and the walkway (AdventureRunTest.sh), and darker over the yard's
# grey floor, beyond the lit sample's lamps; and the fewest pixels.
bodies="255,95,255/55 230,30,230/30"
least=12

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
pictures=0
count_of() { grep -c -- "$1" "$out"; }

# in_order <line>...: each line logged, each after the one before it.
# hold_button_stepped <mouse button> <check command...>: hold_key_stepped for a mouse button.
hold_button_stepped() {
    local button=$1
    shift
    focus_window
    program_stopped
    xdotool mousedown "$button"
    run_stepped_until "$@"
    xdotool mouseup "$button"
    program_running
    key_up_seen
    "$@"
}

in_order() {
    local at=0 next
    for line in "$@"; do
        next=$(awk -v after="$at" -v text="$line" 'NR > after && index($0, text) { print NR; exit }' "$out")
        [ -n "$next" ] || fail "'$line' was not logged after line $at"
        at=$next
    done
}

start_switches=""
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 1
wait_for "HUD shown"
wait_for "Sample player: landed"
# Nothing of the yard's quest hides the HUD before it plays.
grep -q "HUD hidden" "$out" && fail "the HUD was hidden at play start"
wait_for "Loading screen (level): hidden"
wait_game_time 1
beat "play starts"

# The companion: the pause's second-player button joins a second player. The second player's menu
# opens once the companion has appeared (its popup, then its two pages, which pause the game):
# Return turns to the controls page and closes it.
press_until Escape logged 1 "Game state pushed: qCTkGamePauseGs" || fail "Escape did not push the pause"
wait_for 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
pause_down_to BT_2P || fail "Down did not reach the second player's button"
press_until Return logged 1 "Pause: BT_2P pressed" || fail "Return did not press the second player's button"
wait_for "Game: player 2 joined"
wait_for "Player: companion spawned"
wait_for "Player 2 menu: page 1"
press_until Return logged 1 "Player 2 menu: page 2" || fail "Return did not turn to the second player's controls"
press_until Return logged 1 "Player 2 menu: closed" || fail "Return did not close the second player's menu"
wait_game_time 1
beat "the companion joined"
in_order "Pause: BT_2P pressed" "Game: player 2 joined" "Player: companion spawned" "Player 2 menu: closed"

# The enemy: W along the walkway to the sprayer, into the yard and a metre on, where its enemy comes
# for the player and strikes; the spray beats it. Each step stops the walk where its line came.
grep -q "Sample adventure:" "$out" && fail "the adventure moved before the player walked to the yard"
hold_key_stepped w logged 1 "Sample adventure: the sprayer taken" || fail "W did not take the player to the sprayer"
wait_for 'Game: ability "Spray" acquired'
beat "the sprayer taken"
hold_key_stepped w logged 1 "Sample adventure: quest started" || fail "W did not take the player into the yard"
beat "the quest started"
hold_key_stepped w logged 1 "Sample adventure: the enemy comes for the player" || fail "the enemy did not come for the player"
wait_for "Sample adventure: the enemy attacks the player"
beat "the enemy attacks"
hold_button_stepped 1 logged 1 "Sample adventure: the enemy is beaten" || fail "the spray did not beat the enemy"
beat "the enemy beaten"
in_order "Sample adventure: the sprayer taken" "Sample adventure: quest started" "Sample adventure: the enemy comes for the player" \
    "Sample adventure: the enemy attacks the player" "Sample adventure: the spray hit the enemy" \
    "Sample adventure: the enemy is beaten"

# The quest: W on over the yard's tokens to the elder.
for n in 1 2; do
    hold_key_stepped w logged "$n" "Sample adventure: token taken" || fail "W did not take token $n"
    beat "token $n taken"
done
hold_key_stepped w logged 1 "Sample adventure: the elder reached" || fail "W did not reach the elder"
wait_for "Sample adventure: quest completed"
beat "the quest completed"
in_order "Sample adventure: the enemy is beaten" "Sample adventure: token taken" "Sample adventure: token taken" \
    "Sample adventure: the elder reached" "Sample adventure: quest completed"

# The cutscene: each line stands until E moves it on.
wait_for "Cutscene: line ADV_SAMPLE_Q01_L01_X_BRWN"
beat "the cutscene's first line"
grep -q "Cutscene: line ADV_SAMPLE_Q01_L02_X_BRWN" "$out" && fail "the second line came before E"
press_until e logged 1 "Cutscene: line ADV_SAMPLE_Q01_L02_X_BRWN" || fail "E did not move the cutscene to its second line"
beat "the cutscene's second line"
press_until e logged 1 "Sample adventure: dialog ended" || fail "E did not end the cutscene"
wait_game_time 1
beat "the cutscene ended"
in_order "Sample adventure: quest completed" "Cutscene: line ADV_SAMPLE_Q01_L01_X_BRWN" \
    "Cutscene: line ADV_SAMPLE_Q01_L02_X_BRWN" "Sample adventure: dialog ended"

[ "$(count_of "Sample adventure: token taken")" = 2 ] || fail "a token was taken more than once"
[ "$(count_of "Sample adventure: quest completed")" = 1 ] || fail "the quest was completed more than once"
grep -q 'HUD: notification ""' "$out" && fail "the HUD posted an empty notification"
grep -q "ERROR" "$out" && fail "errors were logged"
# Q_ADVENTURE_KEEP names a folder that keeps a copy of the pictures and the output of a passing run.
[ -z "${Q_ADVENTURE_KEEP:-}" ] || cp "${shots[@]}" "$out" "$Q_ADVENTURE_KEEP"/
stop_program
echo "passed"
