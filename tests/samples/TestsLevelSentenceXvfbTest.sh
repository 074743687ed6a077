#!/usr/bin/env bash
# The test objects' level in the program, on a 1280 x 720 virtual X screen (the README's size) with
# private user folders: the localisation object keeps no position, so its sentence stands one unit
# above the world origin, where the level's scene and camera stand too. The program takes its own
# picture at 1 s of game time; the row of the sentence (logged where the view shows it) holds its
# white letters across some thirty pixels, in a picture whose row above it holds none, and round
# them the level's dark plate, none of the checker floor's light squares, on which white does not
# read. At 320 x 180 its one-unit letters are too small to read. The PNG is kept on failure.
#
#   TestsLevelSentenceXvfbTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_TESTS_SENTENCE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_TESTS_SENTENCE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 1280x720x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_Tests.level.ot" "-debugdraw=Path finders" \
    $(timed_picture_switches 1.0)
wait_for 'Localization test: ".*" drawn at '
take_timed_shot 1
line=$(grep -m1 'Localization test: ".*" drawn at ' "$out")
picture_point '" drawn at '
sx=$px sy=$py
[ "$sx" -gt 40 ] && [ "$sx" -lt $((width - 40)) ] && [ "$sy" -gt 20 ] && [ "$sy" -lt $((height - 20)) ] ||
    fail "the sentence is drawn at $sx,$sy, out of the $width x $height picture"
# The letters' row: white pixels spread over at least 30 pixels. The row above the letters holds no
# white (the light on the floor below them is a round spot, never that wide).
read -r count _ _ left _ right _ <<< "$("$colour_check" "$shot" 255,255,255 12 1 box "$((sx - 40)),$((sy - 6)),$((sx + 40)),$((sy + 4))")"
[ "${count:-0}" -ge 15 ] && [ $((right - left)) -ge 30 ] ||
    { echo "picture kept: $shot"; fail "no letters of the sentence at $sx,$sy (${count:-0} white pixels from $left to $right)"; }
above=$("$colour_check" "$shot" 255,255,255 6 1 box "$((sx - 40)),$((sy - 24)),$((sx + 40)),$((sy - 14))" | cut -d' ' -f1)
[ "${above:-0}" -eq 0 ] || { echo "picture kept: $shot"; fail "white above the sentence: the row is no sentence"; }
# Just above and below the letters' row: the plate, none of the floor's light squares.
light=0
for band in "$((sx - 70)),$((sy - 14)),$((sx + 70)),$((sy - 6))" "$((sx - 70)),$((sy + 5)),$((sx + 70)),$((sy + 14))"; do
    light=$((light + $("$colour_check" "$shot" 222,217,215 30 1 box "$band" | cut -d' ' -f1)))
done
[ "$light" -lt 20 ] ||
    { echo "picture kept: $shot"; fail "the sentence stands on the light floor ($light pixels round it): no plate under it"; }
stop_program
echo "PASS: ${line#*INFO }; its letters take $count white pixels from $left to $right"
