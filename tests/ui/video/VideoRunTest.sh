#!/usr/bin/env bash
# The video sample in the program on an X display (RunUnderXvfb.sh gives one), its level loaded
# beside the root's (-withlevel=): the video test object's window shows the sample video's four
# colour bars (the decoder's fixed-point colours, within a tolerance). Its white square (32 x 32
# pixels at the object's zoom) moves 60 pixels in half a second: between two screenshots the bars'
# pixel counts change as the square covers other parts of them. (The scene behind has white of its
# own: the square is followed through the bars.) A third picture, in the video's second loop, still
# shows the four bars: the loop restarts in the window.
#
#   VideoRunTest.sh <program> <body_colour_check>
set -u

program=$1
check=$2
bars="199,69,39 40,175,39 41,35,199 199,205,40"

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# Pictures at fixed game times, two inside the video's first loop (2 s), one in its second: the same
# frames on any machine.
start_program "$program" "-withlevel=Levels\\Game\\Sample_Video.level.ot" $(timed_picture_switches 0.5,1,2.75)
wait_for "Video test: .*small.ogv shown"
# The level set is logged after the video object has started: waited for, not read at once.
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Video.level.ot"

# counts <n>: the pixels of each bar colour in the n-th timed picture, into the variable counted.
counts() {
    local bar line
    take_timed_shot "$1"
    [ -n "$shot" ] || fail "no picture $1 was taken"
    counted=""
    for bar in $bars; do
        line=$("$check" "$shot" "$bar" 24 8000) || fail "no bar of colour $bar in $shot"
        counted+="${line%% *} "
    done
}

counts 1
before=$counted
counts 2
after=$counted
echo "bar pixels: before $before, after $after"
read -r -a b <<< "$before"
read -r -a a <<< "$after"
moved=0
for i in 0 1 2 3; do
    d=$((a[i] - b[i]))
    moved=$((moved + (d < 0 ? -d : d)))
done
[ "$moved" -ge 400 ] || fail "the square did not move over the bars ($before, then $after)"
counts 3
echo "bar pixels in the second loop: $counted"
grep -q "ERROR" "$out" && fail "errors were logged"

stop_program
echo "passed"
