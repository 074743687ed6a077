#!/usr/bin/env bash
# The forward-light sample in the program, on a 320 x 180 virtual X screen with private user
# folders, its level loaded beside the root's (-withlevel=; the default set leaves it out): the
# blended sphere below the sample's own camera takes its lights in the forward pass. The
# program takes its own picture at 0.5 s of game time (fixed steps): in
# the sphere's disc the red light's pixels lie on its left, the green light's on its right, and no
# pixel is blue, the blue light's range ending short of it. The debug view's orange lines cross
# the sphere; the check tells them from a red light. The PNG is kept on failure.
#
#   ForwardLightsRunTest.sh <program> <forward_lights_check>
set -u

if [ -z "${Q_FORWARD_LIGHTS_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_FORWARD_LIGHTS_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# The sphere's disc in the picture (centre x, centre y, radius; its edge left out), the channel
# margin of a coloured pixel, and the least count of each colour.
disc="160 90 20"
margin=40
least=30

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_ForwardLights.level.ot" $(timed_picture_switches 0.5)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_ForwardLights.level.ot"
grep -q "main window open (320x180)" "$out" || fail "the main window is not 320 x 180"
take_timed_shot 1
# shellcheck disable=SC2086
result=$("$check" "$shot" $disc "$margin" "$least") ||
    fail "the sphere is not red on its left and green on its right, or shows blue ($result; kept: $shot)"
echo "sphere: $result (reddish count and mean column, greenish, bluish)"
stop_program
