#!/usr/bin/env bash
# The test objects' level in the program, on a 320 x 180 virtual X screen with private user
# folders, loaded beside the root level (-withlevel=). Its camera looks down on the avoidance
# scene; the program takes its own picture at 1 s of game time, the game advancing in fixed steps.
# Where the first agent stands (logged by the scene) the debug drawing shows the agent's blue
# circle and, inside it, the light blue target circle of the agent opposite; the middle of the
# scene shows neither. The velocity-sampling tester logs the grids it drew. The animation tester's
# bone names are small labels at its bones, not texts across the picture: their yellow takes a few
# pixels only. The PNG is kept on failure.
#
#   TestsLevelXvfbTest.sh <program> <region_colour_check> <body_colour_check>
set -u

if [ -z "${Q_TESTS_LEVEL_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_TESTS_LEVEL_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
colour_check=$3

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# shellcheck disable=SC2046
# The sample shows its debug drawing: the path finders' flag is on, as for a developer.
start_program "$program" "-withlevel=Levels\\Game\\Sample_Tests.level.ot" "-debugdraw=Path finders" \
    $(timed_picture_switches 1.0)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Tests.level.ot"
wait_for "RVO test scene: first agent at "
take_timed_shot 1
picture_point "RVO test scene: first agent at "
ax=$px ay=$py
box() { echo "$(($1 - $3 / 2)),$(($2 - $3 / 2)),$3,$3=$4"; }
"$check" "$shot" "$(box "$ax" "$ay" 21 "0,0,255@4")" "$(box "$ax" "$ay" 15 "128,128,255@4")" ||
    { echo "picture kept: $shot"; fail "the picture does not show the agent's and the target's circles"; }
# Between the agents, in the middle of the scene, no circle is drawn.
! "$check" "$shot" "$(box $((width / 2)) $((height / 2)) 15 "0,0,255@4")" 2> /dev/null ||
    { echo "picture kept: $shot"; fail "an agent's circle in the middle of the avoidance scene"; }
# Three names at most a few letters long: the bone names drawn ten times too large covered the top
# of the picture, on top of each other, with hundreds of yellow pixels.
yellow=$("$colour_check" "$shot" 255,255,0 20 1 | cut -d' ' -f1)
[ "${yellow:-0}" -gt 0 ] && [ "$yellow" -le 60 ] ||
    { echo "picture kept: $shot"; fail "the bone names' yellow takes $yellow pixels"; }
# The velocity-sampling tester draws its scored grids (the obstacles its nodes make, the speed circle
# of its maximum speed, 5) with the rest of the debug drawing.
grids=$(grep -m1 "RVO test: velocity grids drawn, " "$out")
echo "$grids" | grep -q "drawn, [1-9][0-9]* cells in [1-9][0-9]* levels, [1-9][0-9]* obstacles, speed circle 5.00" ||
    fail "the velocity-sampling tester drew no grids with its obstacles (${grids:-no line})"
echo "${grids#*INFO }"
stop_program
echo "PASS: the tests level's debug drawing shows the avoidance agents' circles and the sampled velocity grids"
