#!/usr/bin/env bash
# The sample level played with the HUD shown, on a 356 x 200 virtual X screen with private user
# folders: the log shows the in-game settings level loaded beside the root level and the HUD shown; the program's own picture at a fixed game step shows the
# heart's red in the picture's top-left sixth and the level's lit floor reaching the lower part;
# W then walks the sample player ("Sample player: walked 3 m"). No error is logged. The picture is
# kept on failure.
#
#   HudPlayTest.sh <program> <colour_check>
set -u

if [ -z "${Q_HUD_PLAY_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_HUD_PLAY_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
width=356
height=200
# The full heart's red (qrsc mkhud) and the floor's light tiles as the game pipeline lights them.
heart="230,30,50"
floor="240,240,240"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# shellcheck disable=SC2046
start_program "$program" $(timed_picture_switches 3)
# Without the menus the root loads the in-game settings level (with the HUD's settings) itself.
wait_for 'Root: without the menus, Levels\\Game\\InGame_Settings.level.ot is loaded beside the root level'
wait_for "HUD shown"
take_timed_shot 1
box=$("$colour_check" "$shot" "$heart" 30 20 box) || fail "no heart in the picture (kept: $shot)"
echo "$box" | awk -v w="$width" -v h="$height" '{ exit !($6 < w / 3 && $7 < h / 3) }' ||
    fail "the heart's pixels ($box) reach beyond the top-left sixth (kept: $shot)"
ground=$("$colour_check" "$shot" "$floor" 30 200 box) || fail "no lit floor in the picture (kept: $shot)"
echo "$ground" | awk -v h="$height" '{ exit !($7 > h * 2 / 3) }' ||
    fail "the floor ($ground) does not reach the lower part of the picture (kept: $shot)"
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
hold_key_until w logged 1 "Sample player: walked 3 m" || fail "the player did not walk 3 m with W held"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $shot)"
stop_program
echo "passed"
