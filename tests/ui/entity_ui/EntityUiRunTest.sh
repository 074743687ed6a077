#!/usr/bin/env bash
# The entity-UI sample in the program on an X display (RunUnderXvfb.sh gives one), its level loaded
# beside the root's (-withlevel=): the entity's screen shows a green gauge a quarter full and a
# yellow label ("25%") above the entity, and beside the label a VFX window whose effect's one
# violet particle it draws as a square. G, seen by the level's input tester, raises the entity's
# counter: between a screenshot before and one after, the gauge's fill grows wider and the label's
# text is another.
#
#   EntityUiRunTest.sh <program> <body_colour_check>
set -u

program=$1
check=$2
fill="0,255,0"
text="255,255,0"
particle="128,0,255"

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

start_program "$program" "-withlevel=Levels\\Game\\Sample_EntityUi.level.ot"
wait_for "Game: player 1 on the keyboard"
grep -q "root level set: .*Levels\\\\Game\\\\Sample_EntityUi.level.ot" "$out" || fail "the sample level was not loaded"
wait_for "camera: switch to SampleEntityUiCamera"

# shot <n>: the n-th screenshot; sets picture to its file.
shot() {
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    picture=$(logged_pictures | sed -n "${1}p")
    [ -f "$picture" ] || fail "the logged screenshot $picture is missing"
}

shot 1
before_fill=$("$check" "$picture" "$fill" 30 40 box) || fail "no gauge fill in $picture"
before_text=$("$check" "$picture" "$text" 60 10 box) || fail "no label text in $picture"
sparks=$("$check" "$picture" "$particle" 40 40 box) || fail "no particle of the VFX window in $picture"
echo "VFX window particle: $sparks"

grep -q "Sample entity UI: G pressed" "$out" && fail "G was seen before it was pressed"
hold_key_until g logged 1 "Sample entity UI: G pressed" || fail "no \"Sample entity UI: G pressed\" after G"
# The raise is posted from the level's delayed calls: a few frames later it is on the screen.
wait_game_time 0.5

shot 2
after_fill=$("$check" "$picture" "$fill" 30 40 box) || fail "no gauge fill after G"
after_text=$("$check" "$picture" "$text" 60 10 box) || fail "no label text after G"
echo "gauge fill: before $before_fill, after $after_fill; label: before $before_text, after $after_text"
# "count x y left top right bottom": the fill reaches further right, from the same left edge.
read -r _ _ _ left0 _ right0 _ <<< "$before_fill"
read -r _ _ _ left1 _ right1 _ <<< "$after_fill"
[ $((right1 - left1)) -gt $((right0 - left0)) ] || fail "the gauge's fill did not grow ($before_fill, then $after_fill)"
# Count and width of the text's pixels, wherever the screen stands.
read -r count0 _ _ tleft0 _ tright0 _ <<< "$before_text"
read -r count1 _ _ tleft1 _ tright1 _ <<< "$after_text"
[ "$count0 $((tright0 - tleft0))" != "$count1 $((tright1 - tleft1))" ] ||
    fail "the label's text did not change ($before_text, then $after_text)"

stop_program
echo "passed"
