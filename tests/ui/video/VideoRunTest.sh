#!/usr/bin/env bash
# The video sample in the program on an X display (RunUnderXvfb.sh gives one), its level loaded
# beside the root's (-withlevel=): the video test object's window shows the sample video's four
# colour bars (the decoder's fixed-point colours, within a tolerance). Its white square (32 x 32
# pixels at the object's zoom) moves 60 pixels in half a second: between two screenshots the bars'
# pixel counts change as the square covers other parts of them. (The scene behind has white of its
# own: the square is followed through the bars.)
#
#   VideoRunTest.sh <program> <body_colour_check>
set -u

program=$1
check=$2
bars="199,69,39 40,175,39 41,35,199 199,205,40"

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

start_program "$program" "-withlevel=Levels\\Game\\Sample_Video.level.ot"
wait_for "Video test: .*small.ogv shown"
grep -q "root level set: .*Levels\\\\Game\\\\Sample_Video.level.ot" "$out" || fail "the sample level was not loaded"
wait_game_time 0.3

# shot <n>: the n-th screenshot; sets picture to its file.
shot() {
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    picture=$(logged_pictures | sed -n "${1}p")
    [ -f "$picture" ] || fail "the logged screenshot $picture is missing"
}

# counts: the matching pixel count of each bar in the picture.
counts() {
    local bar line
    for bar in $bars; do
        line=$("$check" "$picture" "$bar" 24 8000) || fail "no bar of colour $bar in $picture"
        echo -n "${line%% *} "
    done
}

shot 1
before=$(counts)
wait_game_time 0.5
shot 2
after=$(counts)
echo "bar pixels: before $before, after $after"
read -r -a b <<< "$before"
read -r -a a <<< "$after"
moved=0
for i in 0 1 2 3; do
    d=$((a[i] - b[i]))
    moved=$((moved + (d < 0 ? -d : d)))
done
[ "$moved" -ge 400 ] || fail "the square did not move over the bars ($before, then $after)"
grep -q "ERROR" "$out" && fail "errors were logged"

stop_program
echo "passed"
