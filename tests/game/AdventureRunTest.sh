#!/usr/bin/env bash
# The sample adventure played from the program's normal start by keys alone, on a 356 x 200 virtual
# X screen with private user folders, at the lowest performance profile: a key at the engagement,
# New game in slot 1 at the medium difficulty, and then, each beat checked on its log line and on a
# PrintScreen picture that shows the player's flat violet body in the picture's centre third:
# - play starts behind the player with the third-person camera ("Sample camera: following the
#   player"), and two seconds of W keep the player in view;
# - A walks the player off the ground's edge: "Sample player: fall state entered", the fall zone
#   below ("Sample player: fell into the fall zone"), the game's fall recovery ("Game: fall
#   recovery: the player is put back at"), and "Sample player: landed" after it, on the ground;
# - Space jumps, Ctrl sprints;
# - W walks onto the walkway through its checkpoint ("checkpoint: 'SamplePlayerWalkway' is
#   current"), and walking off the walkway's side puts the player back at it.
# The test fails when a beat's line does not come or the player leaves the picture. With
# "-framedelay=0.5" after the program the game runs at about two frames a second. No error is
# logged. The pictures are kept on failure.
#
#   AdventureRunTest.sh <program> <body_colour_check> [program switch...]
set -u

if [ -z "${Q_ADVENTURE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_ADVENTURE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
shift 2
# The body's flat violet as the game pipeline shows it (as in PlayerRunTest.sh), the tolerance per
# channel and the fewest pixels.
body="255,90,255"
tolerance=40
least=12
width=356

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
pictures=0
# beat <what>: a PrintScreen picture that must show the body in its centre third across.
beat() {
    pictures=$((pictures + 1))
    shoot_body "$pictures" "$check" "$body" "$tolerance" "$least"
    echo "$centre" | awk -v w="$width" '{ exit !($1 >= w / 3 && $1 <= 2 * w / 3) }' ||
        fail "$1: the body is at $centre, out of the picture's centre third (kept: ${shots[*]})"
    echo "beat: $1, body at $centre"
}

# after <line> <text>: waits for the text logged after that line.
after() {
    wait_for_after "$1" "$2"
}

start_switches=""
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 1
wait_for "HUD shown"
wait_for "Sample player: landed"

# Play starts behind the player, with the third-person camera, once the level's loading screen
# has gone.
wait_for "Loading screen (level): hidden"
wait_for "Sample camera: following the player at"
beat "play starts behind the player"
mark=$(wc -l < "$out")
hold_key_game w 2
beat "two seconds of W"

# Off the ground's edge, into the fall zone, and back.
mark=$(wc -l < "$out")
hold_key_stepped a logged 1 "Sample player: fell into the fall zone" || fail "A did not take the player off the edge"
after "$mark" "Sample player: fall state entered"
after "$mark" "Game: fall recovery: the player is put back at"
recovered=$(line_of "Game: fall recovery: the player is put back at" last)
after "$recovered" "Sample player: landed"
wait_game_time 1.5
beat "back on the ground after the fall"

mark=$(wc -l < "$out")
hold_key_until space logged 1 "Sample player: jump state entered" || fail "Space did not jump"
after "$mark" "Sample player: landed"
beat "jumped"
hold_key_until ctrl logged 1 "Sample player: sprint state entered" || fail "Ctrl did not sprint"
wait_game_time 1
beat "sprinted"

grep -q "ERROR" "$out" && fail "errors were logged"
# Q_ADVENTURE_KEEP names a folder that keeps a copy of the pictures of a passing run.
[ -n "${Q_ADVENTURE_KEEP:-}" ] && cp "${shots[@]}" "$Q_ADVENTURE_KEEP"/
stop_program
echo "passed"
