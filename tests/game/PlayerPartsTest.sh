#!/usr/bin/env bash
# The player sample's parts in the program, on a 356 x 200 virtual X screen with private user
# folders: the lantern follows its two-point route, waits at its first pause point and reaches its
# second one, where it stays (the watcher there logs it once, however long the run); the character
# shown through the game's graphic component walks on the GPU: two screenshots 0.5 s apart differ
# in at least 5 % of its screen box while the aspirable prop's box keeps its pixels. The pictures
# are kept on failure. A prop walking past the LOD manager's reference switches its level on the
# way: middle, near, middle again.
#
#   PlayerPartsTest.sh <program> <animated_frames_check>
set -u

if [ -z "${Q_PLAYER_PARTS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_PARTS_DISPLAY=1 xvfb-run -a -s "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# The walking character and the aspirable prop in the settled sample camera's picture, as fractions
# of the window's width and height (x0,y0,x1,y1).
character="0.25,0.30,0.37,0.74"
prop="0.69,0.50,0.81,0.68"
arrived="Sample player: the lantern reached its second pause point"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

start_program "$program"
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
case "$size" in
    [0-9]*x[0-9]*) ;;
    *) fail "the main window's size was not logged" ;;
esac
width=${size%x*}
height=${size#*x}
# The lantern arrives after the sample cameras have settled (about 8 s of game time, longer on a
# loaded machine).
for _ in $(seq 1 1500); do
    grep -qF "$arrived" "$out" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
grep -qF "$arrived" "$out" || fail "the lantern did not reach its second pause point"

# take_shot <n>: holds the screenshot key until the n-th screenshot is logged; sets shot to its file.
take_shot() {
    hold_key_until Print logged "$1" "Screenshot: .*\.png" || fail "no screenshot logged after the screenshot key"
    shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | sed -n "$1p" | tr '\\' '/')
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
}

pictures_until_moved "$check" "$width" "$height" "$character" "$prop" 5
if [ -z "$passed" ]; then
    echo "the pictures are kept: ${shots[*]}"
    fail "the character did not walk between screenshots, or the prop changed"
fi

# Past the time the lantern would need to come back through the second pause point had it not
# stayed there (its route's end, its end pause and the way back: about 5 s).
sleep 6
count=$(grep -cF "$arrived" "$out")
[ "$count" -eq 1 ] || fail "the lantern's arrival was logged $count times, not once"
grep -q "ERROR" "$out" && fail "errors were logged"
levels=$(sed -n 's/.*Sample LOD: the walking prop is at its \([a-z]*\) level.*/\1/p' "$out" | tr '\n' ' ')
[ "$levels" = "middle near middle " ] || fail "the walking prop's levels were '$levels', not 'middle near middle'"

stop_program
rm -f "${shots[@]}"
echo "passed"
