#!/usr/bin/env bash
# The front door's first splash video in the program, on a 320 x 180 virtual X screen: the root
# plays it in the decoder's raw Y, Cb, Cr mode through "Videos\VideoDecode.mat.ot", whose shader
# turns the texels into colours. A PrintScreen picture taken while the video plays shows its four
# bars in their colours (green, blue, yellow, red from the left: the sample bars turned by one),
# filling the screen, and none of the raw Y, Cb, Cr values as colours. The picture is kept on
# failure.
#
#   SplashVideoRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_SPLASH_VIDEO_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_SPLASH_VIDEO_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# The bars' colours as the decoder's own conversion gives them (tests/ui/video/VideoRunTest.sh), in
# the order the first splash shows them, and the raw texels of two of them.
bars="40,175,39 41,35,199 199,205,40 199,69,39"
raw="131,81,69 66,198,117"

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

start_switches=""
start_program "$program"
program_stopped
run_stepped_until grep -q "Video: Videos.Farrowgate.ogv shown" "$out" || fail "the first splash video was not shown"
hold_key_stepped Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged during the first splash video"
shot=$(logged_pictures | head -n 1)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
cp "$shot" "$shot.kept"
picture=$(line_of "Screenshot: ")
next=$(line_of "Video: Videos.Halvard.ogv shown")
[ -z "$next" ] || [ "$picture" -lt "$next" ] || fail "the picture came after the first splash video (kept: $shot.kept)"
grep -q "VideoDecode.mat.ot: the video's material is not found" "$out" && fail "the splash videos' material is missing"

# Each bar's colour, in at least a fifth of its quarter of the screen, left of the next one.
last_x=-1
for colour in $bars; do
    result=$("$check" "$shot.kept" "$colour" 24 2000 box) || fail "the bar colour $colour is not in the picture (kept: $shot.kept)"
    read -r _ x _ <<< "$result"
    x=${x%.*}
    [ "$x" -gt "$last_x" ] || fail "the bar $colour stands left of the bar before it (kept: $shot.kept)"
    last_x=$x
done
for colour in $raw; do
    "$check" "$shot.kept" "$colour" 12 500 > /dev/null && fail "the raw texel colour $colour shows (kept: $shot.kept)"
done
wait_for "Game state pushed: qCEngagementGs"
stop_program
rm -f "$shot.kept"
echo "passed"
