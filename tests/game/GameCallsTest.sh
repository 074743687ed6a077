#!/usr/bin/env bash
# The game calls that level data fires, in the program on a 356 x 200 virtual X screen with private
# user folders. U fires the player sample's progress-achievement call: the local store logs the
# achievement unlocked, once. L fires its change-level call to level 1, the travel sample: the
# level is requested, its level set is applied, the player is placed at Spawn_From_0 (the spawn
# point for arrivals from level 0) once, within a centimetre of the point (2 cm above it: the
# character physic lifts a teleported body off the ground), and the level's timer grants an
# ability. SIGTERM ends the run with exit code 0. A second run with the same user folders starts
# with the achievement kept, and U unlocks nothing again.
#
#   GameCallsTest.sh <program>
set -u

if [ -z "${Q_GAME_CALLS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_GAME_CALLS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

unlocked='Local store: achievement ".*" unlocked'
placed="Game: level 1 entered from level 0, player placed at Spawn_From_0"

# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
hold_key_until u logged 1 "$unlocked" || fail "U unlocked no achievement"
achievement=$(sed -n 's/.*Local store: achievement "\(.*\)" unlocked.*/\1/p' "$out" | head -1)
hold_key_until l logged 1 "$placed" || fail "L did not bring the player to level 1's spawn point"
requested=$(line_of "Game: play level 1 requested")
[ -n "$requested" ] || fail "level 1 was not requested"
[ "$(line_of "$placed")" -gt "$requested" ] || fail "the player was placed before level 1 was requested"
wait_for_after "$requested" "Game: level set of level 1 applied"
wait_for 'Game: ability "MegaHeal" acquired'
# Placed once: a few more steps place nobody again.
wait_game_time 1
[ "$(grep -c -- "$placed" "$out")" -eq 1 ] || fail "the player was placed more than once"
at=$(sed -n 's/.*player placed at Spawn_From_0 (\(.*\)).*/\1/p' "$out" | head -1)
# The point stands on the ground; the character physic lifts a teleported body 2 cm off it.
awk -v at="$at" 'BEGIN { split(at, p, ", "); d = (p[1] - 60) ^ 2 + (p[2] - 0.02) ^ 2 + (p[3] + 60) ^ 2; exit !(d <= 0.0001) }' \
    || fail "the player stands at ($at), not 2 cm above Spawn_From_0 (60, 0, -60)"
[ "$(grep -c -- "$unlocked" "$out")" -eq 1 ] || fail "the achievement was unlocked more than once"
grep -q "ERROR" "$out" && fail "errors were logged"
first_achievement=$achievement
stop_program

# The second run finds the unlock kept; U unlocks nothing new.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Local store: 1 achievements kept: \"$first_achievement\""
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
# Held for game time (hold_key_game): frames see it at any load, where a short hold of the clock
# may fall between two of a loaded machine's frames and prove nothing.
hold_key_game u 0.3
wait_game_time 1
logged 1 "$unlocked" && fail "the kept achievement was unlocked again"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: \"$first_achievement\" unlocked once and kept; player placed at Spawn_From_0 ($at)"
