#!/usr/bin/env bash
# The bumper pad in the program, on a 356 x 200 virtual X screen with private user folders: W and
# D walk the sample player diagonally from its start onto the pad in the ground's corner,
# which throws it up in the spin bump ("Sample player: spin bump state entered"); it falls
# ("... fall state entered") back onto the pad, which throws it again: a second spin bump after
# the fall, the lines in that order. Level 0 has no free bumps: L changes to level 1, the travel
# sample, whose camera takes over there ("camera: switch to SampleTravelCamera") and whose bumper
# under the arrival point switches on three seconds later (the player has come down from the pad's
# last throw) and throws the player in a free bump ("Sample player: bump state entered"), which tops out 2.5 m above the bump point
# (the apex logged, within its sub-steps' shortfall) and lands beside the bumper ("... landed"). A
# picture there shows no debug shape's colour (debug_colours_in).
#
#   PlayerBumpTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_PLAYER_BUMP_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_BUMP_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# In fixed steps (fixed_steps): the walk, the rise and the fall take the same path at any load.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
# The second sample camera looks at the player from +x once its blend has ended: W walks -x and D
# walks -z, towards the pad.
wait_for "camera: blend ended on SampleCameraB"
# W and D held from the standing start, the program running in slices and stopped while the log is
# read (hold_key_stepped), until the pad threw the player: the walk takes the same steps at any
# load, and the keys go up a frame or two into the rise, whose fall lands on the pad again. Held
# until a check of the running program saw the bump, they would stay down for as long as the check
# lags behind a loaded machine's game and steer the fall off the pad.
hold_key_stepped w+d logged 1 "Sample player: spin bump state entered" || fail "the pad threw nothing"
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
# The pad goes on throwing the player: L takes it away to level 1, mid-air or not.
hold_key_until l logged 1 "player placed at Spawn_From_0" || fail "L did not bring the player to level 1"
placed=$(line_of "player placed at Spawn_From_0")
# The camera follows to the travel ground, far from the root's sample cameras.
wait_for_after "$placed" "camera: switch to SampleTravelCamera"
wait_for_after "$placed" "Sample player: bump state entered"
free=$(awk -v after="$placed" 'NR > after && index($0, "Sample player: bump state entered") { print NR; exit }' "$out")
wait_for_after "$free" "free bump at its apex"
apex_line=$(awk -v after="$free" 'NR > after && index($0, "free bump at its apex") { print NR; exit }' "$out")
apex=$(sed -n "${apex_line}s/.*free bump at its apex, \([0-9.-]*\) m above.*/\1/p" "$out")
awk -v h="$apex" 'BEGIN { exit !(h >= 2.35 && h <= 2.5) }' || fail "the free bump topped out at $apex m, not 2.5 m"
wait_for_after "$apex_line" "Sample player: landed"
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(logged_pictures | head -1)
shown=$(debug_colours_in "$shot" "$colour_check")
[ -z "$shown" ] || fail "the travel sample's picture shows the debug colours" $shown "(kept: $shot)"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: spin bump at line $bumped, fall $fall, again $again; free bump at line $free, apex $apex m"
