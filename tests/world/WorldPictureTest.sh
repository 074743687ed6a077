#!/usr/bin/env bash
# The world sample in the program, on a 320 x 180 virtual X screen with private user folders, its
# level loaded beside the root's (-withlevel=): its own camera, south of the hill, holds the view
# from the start. The program takes its own picture at 3 s of game time, the game advancing in
# fixed steps. The lower half shows the terrain's two tile materials (the dark lit one on the left
# of the split, the pale unlit one on the right) under a black sky; the cube, sphere and capsule
# stand bright in the rectangles their positions project to, and the ground between them holds no
# such light. Above the camera's eye the quick-mesh platform shows its pale front face against the
# sky, with the fence's lit cubes and spheres standing on it. The PNG is kept on failure.
#
#   WorldPictureTest.sh <program> <region_colour_check>
set -u

if [ -z "${Q_WORLD_PICTURE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_WORLD_PICTURE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# The meshes' rectangles are found by their object boxes' white lines as well ("-debugdraw=WorldOBox"),
# which play no longer draws unasked.
# The top profile: the platform's colour is the one full-size ambient occlusion gives (the lower
# profiles work it out at half size, which leaves the thin platform lighter).
# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_World.level.ot" $(timed_picture_switches 3.0) -debugdraw=WorldOBox \
    -perfprof=PC_VeryHigh
wait_for "root level set: .*Levels\\\\Game\\\\Sample_World.level.ot"
grep -q "main window open (320x180)" "$out" || fail "the main window is not 320 x 180"
take_timed_shot 1
grep -q "camera: switch to SampleWorldCamera" "$out" || fail "the world camera never took the view"

# "x,y,w,h=r,g,b@percent" rectangles.
"$check" "$shot" "5,95,40,50=28,24,21@80" "140,95,50,40=87,97,105@80" ||
    fail "the lower half does not show the two ground materials (kept: $shot)"
"$check" "$shot" "150,20,100,25=0,0,0@90" || fail "the sky above the hill is not clear (kept: $shot)"
for mesh in "cube 49,64,17,18=255,255,255@12" "sphere 196,79,16,16=255,255,255@12" \
    "capsule 242,73,15,14=255,255,255@10"; do
    "$check" "$shot" "${mesh#* }" || fail "the ${mesh%% *} is not in its rectangle (kept: $shot)"
done
for ground in "20,100,17,18" "160,100,17,18" "120,64,17,18"; do
    ! "$check" "$shot" "$ground=255,255,255@12" 2> /dev/null || fail "bright scenery where none stands: $ground (kept: $shot)"
done
"$check" "$shot" "186,49,54,11=145,149,153@25" || fail "the platform is not in its rectangle (kept: $shot)"
"$check" "$shot" "194,43,42,11=62,48,33@30" || fail "the fence does not stand on the platform (kept: $shot)"
echo "PASS: the world sample shows its ground, its three meshes, the platform and its fence"
stop_program
