#!/usr/bin/env bash
# The navigation sample in the program: run from the sample's resource roots on a 320 x 180 virtual
# X screen, the sample object builds its 2 x 2-tile mesh over a floor crossed by a wall and finds a
# path round the wall's far end. The log holds the four tiles and the path's corners beyond the
# wall; a picture taken at a fixed game time shows the floor's walk colour where the floor is
# open, the clear colour where the wall stands (no polygon there), and the path's white corner
# block where its first corner was logged. Stopped by SIGTERM with exit code 0. The PNG is kept on
# failure.
#
#   NavigationDrawRunTest.sh <program> <region_colour_check> <navigation sample folder>
set -u

if [ -z "${Q_NAV_DRAW_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_NAV_DRAW_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
cd "$3" || { echo "FAIL: no navigation sample folder $3"; exit 1; }

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# The sample shows its debug drawing: the path finders' flag is on, as for a developer.
start_program "$program" "-debugdraw=Path finders" $(timed_picture_switches 1)
wait_for "Navigation sample: 4 of 4 tiles in the mesh, [1-9][0-9]* polygons"
wait_for "Navigation sample: path status 3, "
# Every corner between the ends lies beyond the wall's far end (z above 12).
corners=$(sed -n 's/.*Navigation sample: path status 3, [0-9]* points: (\([^)]*\))\(.*\) ([^)]*)$/\2/p' "$out" | head -1)
[ -n "$corners" ] || fail "the path has no corner between its ends"
for z in $(echo "$corners" | sed 's/([^,]*, \([-0-9.]*\))/\1/g'); do
    awk -v z="$z" 'BEGIN { exit !(z > 11.9) }' || fail "a path corner at z $z does not go round the wall's end"
done
wait_for "Navigation sample: path corner at "

take_timed_shot 1
read -r width height <<< "$(sed -n 's/.*Screenshot: .*\.png (\([0-9]*\)x\([0-9]*\)).*/\1 \2/p' "$out" | head -1)"
[ -n "${height:-}" ] || fail "the picture's size was not logged"
# pixel <name>: the logged probe's pixel "x y" in the picture (from its normalised device position).
pixel() {
    sed -n "s/.*Navigation sample: $1 at \([-0-9.]*\),\([-0-9.]*\).*/\1 \2/p" "$out" | head -1 |
        awk -v w="$width" -v h="$height" '{ printf "%d %d\n", ($1 + 1) * 0.5 * w, (1 - $2) * 0.5 * h }'
}
read -r fx fy <<< "$(pixel "floor probe")"
read -r wx wy <<< "$(pixel "wall probe")"
read -r cx cy <<< "$(pixel "path corner")"
[ -n "${fy:-}" ] && [ -n "${wy:-}" ] && [ -n "${cy:-}" ] || fail "the probes' screen positions were not logged"
# The sample's colours: flag 0's blue at the drawing's half alpha over the black clear colour (the
# polygons' edges cross it here and there), and the path's white.
walk="0,0,128"
clear="0,0,0"
box() { echo "$(($1 - $3 / 2)),$(($2 - $3 / 2)),$3,$3=$4"; }
"$check" "$shot" "$(box "$fx" "$fy" 11 "$walk@60")" "$(box "$wx" "$wy" 9 "$clear")" "$(box "$cx" "$cy" 9 "255,255,255@60")" ||
    { echo "picture kept: $shot"; fail "the picture does not show the mesh, the wall's gap and the path"; }
stop_program
echo "PASS"
