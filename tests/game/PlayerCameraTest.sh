#!/usr/bin/env bash
# The player's third-person camera in the program, on a 356 x 200 virtual X screen with private user
# folders: W walks the sample player onto the walkway, where the sample camera takes over, and
# Space while it walks makes it jump; the log shows "Sample player: walked 3 m", "... jump state
# entered", "... landed" and "Sample camera: following the player at D m" (D within the camera's
# distance range, 2.4 to 8 m) in that order. PrintScreen pictures at the start and after the walk
# both show the body's flat violet in their centre third while the background there changed (the
# camera moved with the player); the pointer moved right turns the camera: a third picture's
# background differs again with the body still centred. The pictures are kept on failure.
#
#   PlayerCameraTest.sh <program> <body_colour_check> <centre_view_check>
set -u

if [ -z "${Q_PLAYER_CAMERA_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_CAMERA_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
view_check=$3
# The body's flat violet as the game pipeline shows it (as in PlayerRunTest.sh), the tolerance per
# channel, the fewest pixels and the least share of the centre's background that must change.
body="255,90,255"
tolerance=40
least=12
changed=10
min_distance=2.4
max_distance=8

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
# shoot <n>: the n-th screenshot, which must show the body.
shoot() {
    shoot_body "$1" "$colour_check" "$body" "$tolerance" "$least"
}

# compare <a> <b> <what>: the body in both centre thirds, the background there changed.
compare() {
    "$view_check" "${shots[$1]}" "${shots[$2]}" "$body" "$tolerance" "$least" "$changed" ||
        fail "$3 (kept: ${shots[*]})"
}

# In fixed steps (fixed_steps): the walk, the jump and the camera take the same path at any load.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
# Until the player walks, the camera sample's second camera frames it from +x.
wait_for "camera: blend ended on SampleCameraB"
wait_game_time 1
shoot 1
window=$(xdotool search --class LumethWndClass | head -1)
# W walks the player to the 3 m mark, the program running in slices and stopped while the log is
# read (hold_key_stepped): held until a check of the running program saw the mark, the walk would
# run on for as long as the check lags behind a loaded machine's game, out of the course lamp's
# light. Then W walks on for a fifth of a second of game time and Space goes down for three tenths
# while W is still held, counted in game time the same way: the camera is still catching up, and
# comes to rest after the landing. The camera logs that it follows each time the player has stood
# still for a second of game time: a loaded machine's tools may pause the walk that long, so only a
# line after the landing counts.
jumps=$(grep -c "Sample player: jump state entered" "$out")
hold_key_stepped w logged 1 "Sample player: walked 3 m" || fail "the player did not walk 3 m (kept: ${shots[*]})"
focus_window
program_stopped
stepped_to_mark
xdotool keydown w
run_stepped_game 0.2
xdotool keydown space
run_stepped_game 0.3
xdotool keyup space keyup w
program_running
for _ in $(seq 1 600); do
    logged $((jumps + 1)) "Sample player: jump state entered" && break
    sleep 0.1
done
logged $((jumps + 1)) "Sample player: jump state entered" || fail "the player did not jump"
for _ in $(seq 1 100); do
    [ "$(line_of "Sample player: landed" last)" -gt "$(line_of "Sample player: jump state entered" last)" ] && break
    sleep 0.1
done
walked=$(line_of "Sample player: walked 3 m")
jumped=$(line_of "Sample player: jump state entered" last)
landed=$(line_of "Sample player: landed" last)
[ "$walked" -lt "$jumped" ] && [ "$jumped" -lt "$landed" ] ||
    fail "the lines came out of order: walked $walked, jump $jumped, landed $landed"
wait_for_after "$landed" "Sample camera: following the player at"
distance=$(first_after "$landed" "Sample camera: following the player at" |
    sed -n 's/.*Sample camera: following the player at \([0-9.]*\) m.*/\1/p')
awk -v d="$distance" -v a="$min_distance" -v b="$max_distance" 'BEGIN { exit !(d >= a && d <= b) }' ||
    fail "the camera follows at '$distance' m, outside $min_distance to $max_distance m"
wait_game_time 1
shoot 2
compare 0 1 "the camera did not move with the player"
# The pointer 60 pixels to the right turns the camera about the player.
pointer_at="80 20"
xdotool mousemove --window "$window" $pointer_at
wait_game_time 1
shoot 3
compare 1 2 "the pointer did not turn the camera"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: following at $distance m"
