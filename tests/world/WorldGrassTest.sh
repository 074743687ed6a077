#!/usr/bin/env bash
# The world sample's grass and decal in the program, on a 320 x 180 virtual X screen with private
# user folders, its level loaded beside the root's (-withlevel=). The program takes its own
# pictures at 3 s and 4 s of game time, the game advancing in fixed steps. The grass patch before
# the camera shows its blades' green over the terrain, and the level's wind sways them: between
# the two pictures the patch's pixels change while the bare ground beside it stays. The magenta
# decal lies on the slope where its rectangle projects. The PNGs are kept on failure.
#
#   WorldGrassTest.sh <program> <region_colour_check> <animated_frames_check>
set -u

if [ -z "${Q_WORLD_GRASS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_WORLD_GRASS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
frames=$3

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
# Its pictures are checked as the default performance profile draws them.
profile_switch=""

# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_World.level.ot" $(timed_picture_switches 3.0,4.0)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_World.level.ot"
grep -q "main window open (320x180)" "$out" || fail "the main window is not 320 x 180"
take_timed_shot 1
first=$shot
take_timed_shot 2
second=$shot

# "x,y,w,h=r,g,b@percent" rectangles: the blades' green in the patch, none on the bare ground left
# of it.
for picture in "$first" "$second"; do
    "$check" "$picture" "230,125,60,40=104,187,80@50" || fail "no grass in its patch (kept: $first $second)"
    ! "$check" "$picture" "10,110,60,60=104,187,80@5" 2> /dev/null || fail "grass on bare ground (kept: $picture)"
    "$check" "$picture" "84,108,26,12=255,0,255@25" || fail "the decal is not on the slope (kept: $first $second)"
done
# Fractions of the picture: the patch moves with the wind, the bare ground does not.
"$frames" "$first" "$second" 320 180 0.625,0.64,0.94,0.97 0.016,0.61,0.31,0.94 ||
    fail "the wind does not sway the grass (kept: $first $second)"
echo "PASS: the world sample's grass grows in its patch and sways in the wind; the decal lies on the slope"
stop_program
