#!/usr/bin/env bash
# The player character in the program, on a 356 x 200 virtual X screen with private user folders:
# the sample player stands ("Sample player: landed"); W walks it away from the camera until
# "Sample player: walked 1 m"; held Space makes it jump ("... jump state entered", "... jump
# state left"), falls ("... fall state entered") and lands again, the lines in that order; held
# Ctrl then sprints ("... sprint state entered"). PrintScreen pictures before and after
# the walk both show the body's flat violet, and its pixel centre moved between them. The pictures
# are kept on failure.
#
#   PlayerRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_PLAYER_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# The body's flat violet (0.625, 0, 1) as the game pipeline's exposure shows it, the tolerance per
# channel and the fewest pixels.
body="255,90,255"
tolerance=40
least=12

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
# shoot <n>: the n-th screenshot; sets centre to the body's pixel centre "x y".
shoot() {
    shoot_body "$1" "$check" "$body" "$tolerance" "$least"
}

start_program "$program"
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
# The second sample camera looks at the player from +x once its blend has ended.
wait_for "camera: blend ended on SampleCameraB"
wait_game_time 1
shoot 1
before=$centre
# W held to the mark, the program running in slices and stopped while the log is read
# (hold_key_stepped): the player stops there, a frame or two on, at any load, not as far on as a
# check of the running program lags behind the game.
hold_key_stepped w logged 1 "Sample player: walked 1 m" || fail "the player did not walk a metre (kept: ${shots[*]})"
wait_game_time 1
shoot 2
after=$centre
moved=$(echo "$before $after" | awk '{ dx = $3 - $1; dy = $4 - $2; print (dx * dx + dy * dy >= 4) ? 1 : 0 }')
[ "$moved" = 1 ] || fail "the body's centre stayed at $before -> $after (kept: ${shots[*]})"
hold_key_until space logged 1 "Sample player: jump state entered" || fail "the player did not jump"
wait_for "Sample player: jump state left"
for _ in $(seq 1 100); do
    [ "$(line_of "Sample player: landed" last)" -gt "$(line_of "Sample player: jump state left")" ] && break
    sleep 0.1
done
walked=$(line_of "Sample player: walked 1 m")
entered=$(line_of "Sample player: jump state entered")
left=$(line_of "Sample player: jump state left")
fall=$(line_of "Sample player: fall state entered" last)
landed=$(line_of "Sample player: landed" last)
[ -n "$fall" ] || fail "the fall state was never entered"
# The fall's line may come before the jump's leaving line: the machine switches in one step.
[ "$walked" -lt "$entered" ] && [ "$entered" -lt "$left" ] && [ "$entered" -lt "$fall" ] &&
    [ "$fall" -lt "$landed" ] && [ "$left" -lt "$landed" ] ||
    fail "the lines came out of order: walked $walked, jump entered $entered, left $left, fall $fall, landed $landed"
# Held Ctrl on the ground sprints.
hold_key_until ctrl logged 1 "Sample player: sprint state entered" || fail "the player did not sprint"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: body centre $before -> $after"
