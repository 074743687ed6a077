#!/usr/bin/env bash
# The beam sample in the program, on a 320 x 180 virtual X screen with private user folders, the
# beam sample level loaded beside the root's (-withlevel=; the default set leaves it out), seen from
# the sample's own camera, which looks up at it from the start. The program takes its own pictures
# at 2.2, 3 and 4 s of game time, the game advancing in fixed steps. The beam starts at 2.5 s: the
# first picture has no green; the second has a green ribbon across the middle of the view, from its
# start on the left to its end as far on the right, symmetric about the screen's centre; the
# third, the beam standing still, has as much green. The PNGs are kept on failure.
#
#   BeamRunTest.sh <program> <hue_check>
set -u

if [ -z "${Q_BEAM_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_BEAM_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# Green hues (120 degrees, give or take 30), at least half saturated and a third bright: the soft
# ribbon blends with the dark sky behind it.
green="90 150 50 30"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# The pixels of green in picture $1 inside the rectangle $2 (default: below the HUD's top band, whose
# objective gauge is green): "count left top right bottom hue".
greens() {
    # shellcheck disable=SC2086
    "$check" "$1" $green ${2:-0 30 319 179}
}

# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_Beams.level.ot" $(timed_picture_switches 2.2,3.0,4.0)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Beams.level.ot"
grep -q "main window open (320x180)" "$out" || fail "the main window is not 320 x 180"

take_timed_shot 1
read -r before _ <<< "$(greens "$shot")"
[ "$before" -lt 5 ] || fail "green before the beam starts: $before pixels (kept: $shot)"

take_timed_shot 2
result=$(greens "$shot") || fail "the beam drew no green (kept: $shot)"
echo "picture 2: green $result (pixels, box, hue)"
read -r count left top right bottom _ <<< "$result"
[ "$count" -ge 600 ] || fail "picture 2: too little green for the beam ($result; kept: $shot)"
# From about x = 49 to 275: both ends, seven tenths of the half width either side of the centre (160).
[ "$left" -ge 33 ] && [ "$left" -le 65 ] && [ "$right" -ge 259 ] && [ "$right" -le 291 ] ||
    fail "picture 2: the beam does not run between its ends ($result; kept: $shot)"
[ $((left + right)) -ge 300 ] && [ $((left + right)) -le 340 ] ||
    fail "picture 2: the beam is not symmetric about the centre ($result; kept: $shot)"
# A ribbon across the middle of the view, not a blob.
[ "$top" -ge 60 ] && [ "$bottom" -le 140 ] && [ $((bottom - top)) -le 50 ] ||
    fail "picture 2: the beam is not a band across the middle ($result; kept: $shot)"
# Green all along: in the left, middle and right thirds of its length.
for third in "$left 0 $((left + 40)) 179" "140 0 180 179" "$((right - 40)) 0 $right 179"; do
    read -r part _ <<< "$(greens "$shot" "$third")"
    [ "$part" -ge 50 ] || fail "picture 2: the beam has a gap near x $third ($part pixels; kept: $shot)"
done

take_timed_shot 3
read -r later _ <<< "$(greens "$shot")"
[ $((later * 10)) -ge $((count * 8)) ] && [ $((later * 10)) -le $((count * 12)) ] ||
    fail "picture 3: the standing beam changed ($count then $later green pixels; kept: $shot)"
stop_program
