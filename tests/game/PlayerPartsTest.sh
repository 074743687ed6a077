#!/usr/bin/env bash
# The player sample's parts in the program, on a 356 x 200 virtual X screen with private user
# folders: the lantern follows its two-point route, waits at its first pause point and reaches its
# second one, where it stays (the watcher there logs it once, however long the run); the character
# shown through the game's graphic component walks on the GPU: two pictures the program takes by
# itself 0.5 s of game time apart, the game advancing in fixed steps (the same pictures at any frame
# rate), differ in at least 5 % of its screen box while the aspirable prop's box keeps its pixels;
# the solid its tip bone carries swings into one of the invisible markers beside it.
# The pictures are kept on failure. A prop walking past the settled sample camera switches its level on the
# way (the LOD manager measures from the game's camera): middle, near, middle again.
#
#   PlayerPartsTest.sh <program> <animated_frames_check>
set -u

if [ -z "${Q_PLAYER_PARTS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_PARTS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# The walking character and the aspirable prop in the settled sample camera's picture, as fractions
# of the window's width and height (x0,y0,x1,y1).
character="0.25,0.30,0.37,0.74"
prop="0.69,0.50,0.81,0.68"
arrived="Sample player: the lantern reached its second pause point"
touched="Sample player: the walk swung the character's tip solid into a marker"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# Two walking poses after the lantern's arrival (7.8 s of game time), a third in case a change of
# the sample shifts the walk, and a last one past the time the lantern would need to come back
# through its second pause point had it not stayed there (its route's end, its end pause and the
# way back: about 5 s): that one only tells the test the game time.
# shellcheck disable=SC2046
start_program "$program" $(timed_picture_switches 8.3,8.8,9.3,15)
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
case "$size" in
    [0-9]*x[0-9]*) ;;
    *) fail "the main window's size was not logged" ;;
esac
width=${size%x*}
height=${size#*x}
# The lantern arrives after the sample cameras have settled (about 7.5 s of game time).
for _ in $(seq 1 1500); do
    grep -qF "$arrived" "$out" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
grep -qF "$arrived" "$out" || fail "the lantern did not reach its second pause point"
# The solid on the walking character's tip bone moves with the pose it is drawn in.
grep -qF "$touched" "$out" || fail "the walk did not swing the character's tip solid into a marker"

pictures_until_moved "$check" "$width" "$height" "$character" "$prop" 3 5
if [ -z "$passed" ]; then
    echo "the pictures are kept: ${shots[*]}"
    fail "the character did not walk between screenshots, or the prop changed"
fi

take_timed_shot 4
count=$(grep -cF "$arrived" "$out")
[ "$count" -eq 1 ] || fail "the lantern's arrival was logged $count times, not once"
grep -q "ERROR" "$out" && fail "errors were logged"
levels=$(sed -n 's/.*Sample LOD: the walking prop is at its \([a-z]*\) level.*/\1/p' "$out" | tr '\n' ' ')
[ "$levels" = "middle near middle " ] || fail "the walking prop's levels were '$levels', not 'middle near middle'"

stop_program
echo "passed"
