#!/usr/bin/env bash
# The path finders' view of the navigation sample in the program: run from the path finders'
# sample roots (the navigation sample's objects in the root level) on a 320 x 180 virtual X screen
# with "Path finders" on, the request test object finds its path round the far end of the wall.
# The log holds the path's points, every one between the ends beyond the wall's end; a picture
# taken at a fixed game time shows the path's red where half of each segment was logged and only
# the clear colour at the probes along the wall, which the path never crosses. Stopped by SIGTERM
# with exit code 0. The PNG is kept on failure.
#
#   NavigationDebugRunTest.sh <program> <region_colour_check> <path finders sample folder>
set -u

if [ -z "${Q_NAV_DEBUG_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_NAV_DEBUG_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
cd "$3" || { echo "FAIL: no path finders sample folder $3"; exit 1; }

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

start_program "$program" $(timed_picture_switches 1)
wait_for "Path finders sample: path status 3, "
# Every point between the ends lies beyond the wall's end (z above 12).
inner=$(sed -n 's/.*Path finders sample: path status 3, [0-9]* points: (\([^)]*\))\(.*\) ([^)]*)$/\2/p' "$out" | head -1)
[ -n "$inner" ] || fail "the path has no point between its ends"
for z in $(echo "$inner" | sed 's/([^,]*, \([-0-9.]*\))/\1/g'); do
    awk -v z="$z" 'BEGIN { exit !(z > 11.9) }' || fail "a path point at z $z does not go round the wall's end"
done
wait_for "Path finders sample: wall probe at "

take_timed_shot 1
read -r width height <<< "$(sed -n 's/.*Screenshot: .*\.png (\([0-9]*\)x\([0-9]*\)).*/\1 \2/p' "$out" | head -1)"
[ -n "${height:-}" ] || fail "the picture's size was not logged"
# pixels <name>: the logged probes' pixels "x y", one a line.
pixels() {
    sed -n "s/.*Path finders sample: $1 at \([-0-9.]*\),\([-0-9.]*\).*/\1 \2/p" "$out" |
        awk -v w="$width" -v h="$height" '{ printf "%d %d\n", ($1 + 1) * 0.5 * w, (1 - $2) * 0.5 * h }'
}
box() { echo "$(($1 - $3 / 2)),$(($2 - $3 / 2)),$3,$3=$4"; }
regions=()
while read -r x y; do
    # The path's red (a line a pixel wide crossing the box's middle).
    regions+=("$(box "$x" "$y" 9 "255,0,0@10")")
done <<< "$(pixels "path point")"
while read -r x y; do
    regions+=("$(box "$x" "$y" 9 "0,0,0@100")")
done <<< "$(pixels "wall probe")"
[ "${#regions[@]}" -ge 8 ] || fail "the probes' screen positions were not logged"
"$check" "$shot" "${regions[@]}" ||
    { echo "picture kept: $shot"; fail "the picture does not show the path round the wall's end"; }
stop_program
echo "PASS"
