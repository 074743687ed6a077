#!/usr/bin/env bash
# The second play level from a new game, on a 356 x 200 virtual X screen with private user folders:
# a key at the engagement, New game in slot 1, and once the player has landed in level 0, L changes
# to level 1, the travel sample. The player's level comes with it: the placement puts the player on
# the travel ground's spawn point ("Game: level 1 entered from level 0, player placed at
# Spawn_From_0"), whose camera takes over ("camera: switch to SampleTravelCamera"); the bumper there
# throws the player and it lands beside it; a picture shows its violet body, and after a second of
# W another shows it moved away from the camera (higher in the picture). With "-framedelay=0.5"
# after the program the game runs at about two frames a second. No error is logged. The pictures
# are kept on failure.
#
#   TravelFromNewGameTest.sh <program> <body_colour_check> [program switch...]
set -u

if [ -z "${Q_TRAVEL_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_TRAVEL_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
shift 2
# The body's flat violet on the travel ground's lit checker, darker further from the camera.
bodies="255,95,255/55 230,30,230/30 200,20,220/40"
least=6

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
pictures=0
start_switches=""
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 0
wait_for "Loading screen (level): hidden"
wait_for "Sample player: landed"
wait_game_time 1

hold_key_until l logged 1 "Game: play level 1 requested" || fail "L did not ask for level 1"
requested=$(line_of "Game: play level 1 requested")
# line_after <line> <text>: the number of the first line after that one holding the text.
line_after() { awk -v n="$1" -v t="$2" 'NR > n && index($0, t) { print NR; exit }' "$out"; }
after_placed() { line_after "$requested" "Game: level 1 entered from level 0, player placed at Spawn_From_0"; }
for _ in $(seq 1 1200); do
    [ -n "$(after_placed)" ] && break
    kill -0 "$pid" 2> /dev/null || fail "the program ended after L"
    nap 0.1
done
placed=$(after_placed)
[ -n "$placed" ] || fail "L from a new game placed no player on level 1's spawn point"
wait_for_after "$requested" "Game: level set of level 1 applied"
wait_for_after "$placed" "camera: switch to SampleTravelCamera"
# The travel bumper throws the player three seconds after the level joins; it lands beside it.
wait_for_after "$placed" "free bump at its apex"
apex=$(line_after "$placed" "free bump at its apex")
wait_for_after "$apex" "Sample player: landed"
wait_game_time 1
beat "on the travel ground"
before=$centre
hold_key_game w 1
wait_game_time 0.5
beat "after a second of W"
after=$centre
# Away from the travel camera, which looks along -z from 9 m behind the spawn point: higher up.
awk -v a="$before" -v b="$after" 'BEGIN { split(a, p, " "); split(b, q, " "); exit !(p[2] - q[2] >= 3) }' ||
    fail "W did not walk the player away from the camera (body at $before, then $after; kept: ${shots[*]})"
grep -q "ERROR" "$out" && fail "errors were logged (kept: ${shots[*]})"
stop_program
echo "passed: placed at line $placed, body at $before then $after"
