#!/usr/bin/env bash
# The bumper pad in the program, on a 356 x 200 virtual X screen with private user folders: W and
# D walk the sample player diagonally from its start onto the pad in the ground's corner,
# which throws it up in the spin bump ("Sample player: spin bump state entered"); it falls
# ("... fall state entered") back onto the pad, which throws it again: a second spin bump after
# the fall, the lines in that order.
#
#   PlayerBumpTest.sh <program>
set -u

if [ -z "${Q_PLAYER_BUMP_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_BUMP_DISPLAY=1 xvfb-run -a -s "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# In fixed steps (fixed_steps): the walk, the rise and the fall take the same path at any load.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
# The second sample camera looks at the player from +x once its blend has ended: W walks -x and D
# walks -z, towards the pad.
wait_for "camera: blend ended on SampleCameraB"
# Walked onto the pad by a short hold and taps: a walk held until the check saw the bump would
# still be held when the bump's rise ends, for as long as the check lags behind a loaded machine's
# game, and steer the fall off the pad.
step_key_until w+d 0.6 0.2 logged 1 "Sample player: spin bump state entered" || fail "the pad threw nothing"
bumped=$(line_of "Sample player: spin bump state entered")
# A minute, as wait_for allows: a loaded machine runs few frames a second.
for _ in $(seq 1 600); do
    logged 2 "Sample player: spin bump state entered" && break
    sleep 0.1
done
again=$(line_of "Sample player: spin bump state entered" last)
fall=$(grep -n -- "Sample player: fall state entered" "$out" | awk -F: -v b="$bumped" '$1 > b { print $1; exit }')
[ -n "$fall" ] || fail "no fall followed the spin bump"
[ "$again" -gt "$fall" ] || fail "the pad did not throw the player again after its fall"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: spin bump at line $bumped, fall $fall, again $again"
