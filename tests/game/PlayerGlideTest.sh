#!/usr/bin/env bash
# The glide in the program, on a 356 x 200 virtual X screen with private user folders: W and D walk
# the sample player onto the bumper pad, which throws it up (the spin bump); 0.6 s of game time
# into the rise it is well over 2 m above the ground, and Space pressed there enters the glide
# ("Sample player: fly state entered"); held, it keeps gliding (no fall state for 0.8 s of game
# time), and let go, the player falls ("... fall state entered"), as the README says. No error is
# logged.
#
#   PlayerGlideTest.sh <program>
set -u

if [ -z "${Q_PLAYER_GLIDE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_GLIDE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# In fixed steps the walk and the rise take the same path at any load.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
wait_for "camera: blend ended on SampleCameraB"
hold_key_stepped w+d logged 1 "Sample player: spin bump state entered" || fail "the pad threw nothing"
program_stopped
stepped_to_mark
run_stepped_game 0.6
focus_window
xdotool keydown space
run_stepped_until logged 1 "Sample player: fly state entered" || fail "Space high in the air did not glide"
glide=$(line_of "Sample player: fly state entered")
run_stepped_game 0.8
logged_after "$glide" "Sample player: fall state entered" && fail "the glide ended while Space was held"
xdotool keyup space
program_running
key_up_seen
wait_for_after "$glide" "Sample player: fall state entered" || fail "letting Space go did not end the glide"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: glide at line $(line_of "Sample player: fly state entered")"
