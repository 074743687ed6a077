#!/usr/bin/env bash
# The artichoke achievement in the program, on a 356 x 200 virtual X screen with private user
# folders: W and D walk the sample player onto the bumper pad, the sample's artichoke, which throws
# it up again each time it falls back ("Sample player: spin bump state entered"); each throw tells
# the scene ("Game: artichoke jump N since walkable ground"), and the third in a row unlocks
# "ACH_JUMP_ARTICHOKE" in the local store, at the third count and not before. A second run with
# the same user folders finds it kept. SIGTERM ends each run with exit code 0.
#
#   ArtichokeAchievementTest.sh <program> [argument...]
set -u

if [ -z "${Q_ARTICHOKE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_ARTICHOKE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
shift

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

unlocked='Local store: achievement "ACH_JUMP_ARTICHOKE" unlocked'
thrown="Sample player: spin bump state entered"

# In fixed steps (fixed_steps): the walk, the throws and the falls take the same path at any load.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps "$@"
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
wait_for "camera: blend ended on SampleCameraB"
# As the bump test walks: W and D held while the program runs in slices, up as soon as the pad threw.
hold_key_stepped w+d logged 1 "$thrown" || fail "the pad threw nothing"
# A minute and a half of the clock for two more throws: a loaded machine runs few frames a second.
for _ in $(seq 1 900); do
    logged 3 "$thrown" && logged 1 "$unlocked" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
logged 3 "$thrown" || fail "the pad threw the player fewer than three times"
wait_for "Game: artichoke jump 3 since walkable ground"
wait_for "$unlocked"
# Each throw tells the scene as it begins (its count comes just before the throw's own line): the
# unlock follows the third count, which follows the second throw.
second=$(grep -n -- "$thrown" "$out" | sed -n 2p | cut -d: -f1)
one=$(line_of "Game: artichoke jump 1 since walkable ground")
two=$(line_of "Game: artichoke jump 2 since walkable ground")
three=$(line_of "Game: artichoke jump 3 since walkable ground")
[ -n "$one" ] && [ -n "$two" ] && [ "$one" -lt "$two" ] && [ "$two" -lt "$three" ] || fail "the throws were not counted 1, 2, 3"
[ "$three" -gt "$second" ] || fail "the third count came before the second throw"
[ "$(line_of "$unlocked")" -gt "$three" ] || fail "the achievement was unlocked before the third count"
[ "$(grep -c -- "$unlocked" "$out")" -eq 1 ] || fail "the achievement was unlocked more than once"
# A picture of the moment (kept with Q_KEEP_SHOTS=<folder>).
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
[ -n "${Q_KEEP_SHOTS:-}" ] && cp "$shot" "$Q_KEEP_SHOTS/"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program

# The store kept it.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps "$@"
wait_for 'Local store: 1 achievements kept: "ACH_JUMP_ARTICHOKE"'
wait_for "Game: player 1 on the keyboard"
stop_program
echo "passed: \"ACH_JUMP_ARTICHOKE\" unlocked at the third count and kept"
