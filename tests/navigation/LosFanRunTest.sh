#!/usr/bin/env bash
# The line-of-sight fan in the program: run from the line-of-sight sample's roots on a 320 x 180
# virtual X screen, the camera looks down at a watcher whose fan (flat yellow) is cut by a wall in
# front of it. Once the fan is built the sample logs where probes fall on screen; a picture taken
# at a fixed game time shows the fan's yellow at the probes on the open side and round the wall's
# ends, and only the clear colour at the probes in the wall's shadow and past the fan's square.
# Stopped by SIGTERM with exit code 0. The PNG is kept on failure.
#
#   LosFanRunTest.sh <program> <region_colour_check> <line-of-sight sample folder>
set -u

if [ -z "${Q_LOS_FAN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_LOS_FAN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
cd "$3" || { echo "FAIL: no line-of-sight sample folder $3"; exit 1; }

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

start_program "$program" $(timed_picture_switches 1)
wait_for "Line of sight sample: outside probe at "
grep -q "Line of sight sample: fan of [0-9]* points" "$out" || fail "the fan's size was not logged"

take_timed_shot 1
read -r width height <<< "$(sed -n 's/.*Screenshot: .*\.png (\([0-9]*\)x\([0-9]*\)).*/\1 \2/p' "$out" | head -1)"
[ -n "${height:-}" ] || fail "the picture's size was not logged"
# pixels <name>: the logged probes' pixels "x y", one a line.
pixels() {
    sed -n "s/.*Line of sight sample: $1 at \([-0-9.]*\),\([-0-9.]*\).*/\1 \2/p" "$out" |
        awk -v w="$width" -v h="$height" '{ printf "%d %d\n", ($1 + 1) * 0.5 * w, (1 - $2) * 0.5 * h }'
}
box() { echo "$(($1 - $3 / 2)),$(($2 - $3 / 2)),$3,$3=$4"; }
regions=()
while read -r x y; do
    regions+=("$(box "$x" "$y" 11 "255,255,0@90")")
done <<< "$(pixels "open probe")"
[ "${#regions[@]}" -eq 6 ] || fail "the open probes' screen positions were not logged"
for hidden in "shadow probe" "outside probe"; do
    while read -r x y; do
        regions+=("$(box "$x" "$y" 11 "0,0,0@100")")
    done <<< "$(pixels "$hidden")"
done
[ "${#regions[@]}" -eq 10 ] || fail "the hidden probes' screen positions were not logged"
"$check" "$shot" "${regions[@]}" ||
    { echo "picture kept: $shot"; fail "the fan does not stop at the wall and fill the open side"; }
stop_program
echo "PASS"
