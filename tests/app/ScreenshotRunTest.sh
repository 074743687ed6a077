#!/usr/bin/env bash
# Runs the program on an X display (RunUnderXvfb.sh gives one), presses PrintScreen in its window
# and checks the screenshot it logs: a PNG at the window's size holding the clear colour and the
# colour of the text drawn over it. Run from the program's working folder.
#
#   ScreenshotRunTest.sh <program> <screenshot_check> [program switch...]
set -u

program=$1
check=$2
shift 2
# The window's clear colour, then the colours of what is drawn over it.
clear_colour="0,0,0"
# The 2D overlay's text colour: the sample's build watermark is drawn in white.
text_colour="255,255,255"
# The debug view's boxes: the objects' boxes and the entity sector, white.
debug_colour="255,255,255"
# The sample detector's volume, drawn while the dummy inside it is detected: orange.
detector_colour="255,153,0"
# The camera's staging frame, cyan (its lines are filtered and blended).
camera_frame_colour="0,255,255~24"

. "$(dirname "$0")/ProgramXvfbSupport.sh"
# Its pictures are checked as the default performance profile draws them.
profile_switch=""

# The debug view is off in play: the boxes, the detector volume and the camera frame are asked for.
start_program "$program" -debugdraw=WorldOBox,Detector,Camera "$@"
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
[ -n "$size" ] || fail "the main window's size was not logged"
wait_for "sample: detector enter"

hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after PrintScreen"
shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1)
file=$(printf '%s' "$shot" | tr '\\' '/')
[ -f "$file" ] || fail "the logged screenshot $file is missing"
# Named as the system writes paths, to be opened as it stands.
[ "$shot" = "$file" ] || fail "the log names the screenshot $shot with backslashes"

colours=("$clear_colour" "$debug_colour" "$detector_colour" "$camera_frame_colour")
[ -n "$text_colour" ] && colours+=("$text_colour")
"$check" "$file" "${size%x*}" "${size#*x}" "${colours[@]}" || fail "the screenshot does not show the window"
stop_program
echo "passed"
