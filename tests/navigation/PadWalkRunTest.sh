#!/usr/bin/env bash
# The navigation sample's pad walker in the program, on a virtual X screen with private user
# folders: it stands still while no key is down, and held Right walks it off its start to the
# screen's right: "Sample movement: the pad walker moved right", logged once (the watch names the
# way it went as seen through the camera, so any other way logs another word).
#
#   PadWalkRunTest.sh <program>
set -u

if [ -z "${Q_PAD_WALK_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PAD_WALK_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
line="Sample movement: the pad walker moved right"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_game_time 1
logged 1 "Sample movement: the pad walker moved" && fail "the pad walker moved with no key down"
hold_key_until Right logged 1 "Sample movement: the pad walker moved" || fail "held Right did not walk the pad walker"
grep -F -- "Sample movement: the pad walker moved" "$out" | grep -qvF -- "$line" &&
    fail "held Right walked the pad walker another way than the screen's right"
wait_game_time 1
[ "$(grep -c -- "$line" "$out")" = 1 ] || fail "'$line' was logged more than once"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed"
