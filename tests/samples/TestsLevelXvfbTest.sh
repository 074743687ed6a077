#!/usr/bin/env bash
# The test objects' level in the program, on a 320 x 180 virtual X screen with private user
# folders, loaded beside the root level (-withlevel=). Its camera looks down on the avoidance
# scene; the program takes its own picture at 1 s of game time, the game advancing in fixed steps.
# Where the first agent stands (logged by the scene) the debug drawing shows the agent's blue
# circle and, inside it, the light blue target circle of the agent opposite; the middle of the
# scene shows neither. The velocity-sampling tester logs the grids it drew. The animation tester's
# bone names are small labels at its bones, not texts across the picture: their yellow takes a few
# pixels only. The agents are seen to cross: the crossing sample draws each where the avoidance moves
# it, the first in orange; at 1 s it has left its start, at 3 s it is crossing the middle, and at
# 15 s, the scene having logged that all arrived, it stands on its target and the agent opposite
# (sky blue) on its start. A second run at a tenth of a second a frame, the step a machine drawing
# two frames a second runs the game at, shows the same crossing. The PNGs are kept on failure.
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

# agent_at <colour>: sets cx and cy to the centre of the colour's pixels in the avoidance scene's
# part of the picture (the middle of its width, below the top band); fails when there are fewer
# than 20. The orange cube on the sample player's floor is 20 off the first agent's orange.
agent_at() {
    local found
    found=$("$colour_check" "$shot" "$1" 16 20 box "$((width * 28 / 100)),16,$((width * 72 / 100)),$((height - 20))") ||
        { echo "picture kept: $shot"; fail "no agent drawn in $1 at $when s (${found:-nothing})"; }
    read -r _ cx cy <<< "$found"
}

# apart <x> <y> <x> <y>: the distance in whole pixels.
apart() {
    awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN { printf "%d\n", sqrt((a - c) ^ 2 + (b - d) ^ 2) }'
}

# crossing_checks <step>: the first agent's three pictures, the first one taken (take_timed_shot 1).
crossing_checks() {
    local span from to
    span=$(apart "$ax" "$ay" "$tx" "$ty")
    when=1
    agent_at 255,140,0
    from=$(apart "$cx" "$cy" "$ax" "$ay") to=$(apart "$cx" "$cy" "$tx" "$ty")
    [ "$from" -gt 3 ] && [ "$from" -lt "$to" ] ||
        { echo "picture kept: $shot"; fail "step $1: at 1 s the first agent is $from px from its start, $to from its target"; }
    take_timed_shot 2
    when=3
    agent_at 255,140,0
    from=$(apart "$cx" "$cy" "$ax" "$ay") to=$(apart "$cx" "$cy" "$tx" "$ty")
    [ "$((from * 4))" -ge "$span" ] && [ "$((to * 4))" -ge "$span" ] ||
        { echo "picture kept: $shot"; fail "step $1: at 3 s the first agent is not crossing ($from px from its start, $to from its target)"; }
    take_timed_shot 3
    grep -q "RVO test scene: 8 objects reached their targets without overlap" "$out" ||
        fail "step $1: the agents had not all arrived, without overlap, by 15 s"
    when=15
    agent_at 255,140,0
    to=$(apart "$cx" "$cy" "$tx" "$ty")
    [ "$to" -le 8 ] || { echo "picture kept: $shot"; fail "step $1: at 15 s the first agent is $to px from its target"; }
    agent_at 0,170,255
    from=$(apart "$cx" "$cy" "$ax" "$ay")
    [ "$from" -le 8 ] ||
        { echo "picture kept: $shot"; fail "step $1: at 15 s the agent opposite is $from px from the first one's start"; }
    echo "step $1: the first agent left its start by 1 s, crossed at 3 s, and stood on its target at 15 s"
}

# shellcheck disable=SC2046
# The sample shows its debug drawing: the path finders' flag is on, as for a developer.
start_program "$program" "-withlevel=Levels\\Game\\Sample_Tests.level.ot" "-debugdraw=Path finders" \
    $(timed_picture_switches 1.0,3.0,15.0)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Tests.level.ot"
wait_for "RVO test scene: first agent at "
wait_for "RVO crossing sample: first agent's target at "
take_timed_shot 1
picture_point "RVO test scene: first agent at "
ax=$px ay=$py
picture_point "RVO crossing sample: first agent's target at "
tx=$px ty=$py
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
crossing_checks 0.05
stop_program
# The same crossing at the step of two frames a second.
fixed_steps="-fixedframetime=0.1"
# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_Tests.level.ot" "-debugdraw=Path finders" \
    $(timed_picture_switches 1.0,3.0,15.0)
wait_for "RVO crossing sample: first agent's target at "
take_timed_shot 1
crossing_checks 0.1
stop_program
echo "PASS: the tests level's debug drawing shows the avoidance agents' circles, the agents crossing and the sampled velocity grids"
