#!/usr/bin/env bash
# The player sample's pickups under the keyboard, on a 356 x 200 virtual X screen with private user
# folders: A walks the player onto the hard-currency piece and W on to the coin; each is taken once
# ("Sample player: ... taken", logged once however long the player stands there) and leaves the
# level. The play pictures show none of the debug shapes' colours (debug_colours_in), which come
# only with "-debugdraw=". No error is logged. The pictures are
# kept on failure.
#
#   PickupPlayTest.sh <program> <colour_check>
set -u

if [ -z "${Q_PICKUP_PLAY_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PICKUP_PLAY_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
# no_debug_colours <n>: the n-th screenshot holds no pixel of the debug shapes' colours.
no_debug_colours() {
    local shot shown
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(logged_pictures | sed -n "${1}p")
    shots+=("$shot")
    shown=$(debug_colours_in "$shot" "$colour_check")
    [ -z "$shown" ] || fail "picture $1 shows the debug colours" $shown "(kept: ${shots[*]})"
}

# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
wait_for "camera: blend ended on SampleCameraB"
no_debug_colours 1
hold_key_until a logged 1 "Sample player: hard currency shown taken" || fail "A did not take the hard currency"
hold_key_until w logged 1 "Sample player: coin taken" || fail "W did not take the coin"
# A taken pickup flew back to the player and paid again every few seconds.
wait_game_time 5
for line in "coin taken" "hard currency shown taken"; do
    [ "$(grep -c "Sample player: $line" "$out")" -eq 1 ] || fail "'$line' was logged $(grep -c "Sample player: $line" "$out") times"
done
no_debug_colours 2
grep -q "ERROR" "$out" && fail "errors were logged (kept: ${shots[*]})"
stop_program
echo "passed"
