#!/usr/bin/env bash
# The combat sample's timed corruption zone on the HUD, on a 356 x 200 virtual X screen with private
# user folders: its first element is cleansed by its timer a second in, which shows the HUD's
# objective counter for the zone's three-second countdown; the program's own picture at 2.5 s of
# game time (a fixed step a frame, so at any frame rate) shows the counter's timer gauge in the
# screen's top middle; the countdown's end hides the counter again. No error is logged. The picture
# is kept on failure. Further program switches (such as -framedelay=0.5) come after the checks.
#
#   ObjectiveCounterTest.sh <program> <colour_check> [program switch...]
set -u

if [ -z "${Q_OBJECTIVE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_OBJECTIVE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
shift 2
width=356
height=200
# The timer gauge's green (qrsc mkhud).
gauge="60,230,110"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# shellcheck disable=SC2046
start_program "$program" $(timed_picture_switches 2.5) "$@"
wait_for "HUD shown"
wait_for "HUD: objective counter shown"
take_timed_shot 1
# Looked for in the screen's top quarter: the samples' green walkers stand lower in the view.
box=$("$colour_check" "$shot" "$gauge" 30 10 box "0,0,$width,$((height / 4))") ||
    fail "no timer gauge in the screen's top quarter (kept: $shot)"
echo "$box" | awk -v w="$width" -v h="$height" '{ exit !($4 > w / 4 && $6 < w * 3 / 4 && $7 < h / 4) }' ||
    fail "the gauge's pixels ($box) are not in the screen's top middle (kept: $shot)"
shown=$(line_of "HUD: objective counter shown")
wait_for_after "$shown" "HUD: objective counter hidden"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $shot)"
echo "picture: $shot"
[ -n "${Q_KEEP_PICTURES:-}" ] && cp "$shot" "$Q_KEEP_PICTURES"
stop_program
echo "passed"
