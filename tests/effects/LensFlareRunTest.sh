#!/usr/bin/env bash
# The lens-flare sample in the program, on a 320 x 180 virtual X screen with private user folders,
# the flare sample level loaded beside the root's (-withlevel=; the default set leaves it out),
# seen from the sample's own camera, which holds the view from the start. The program takes its own
# pictures at 2.2, 2.7 and 4.2 s of game time, the game advancing in fixed steps. In the first two
# the spawner's magenta halo sits high on the left, at its projected place, and its three ghosts lie
# on the line from it to the screen centre; the lamp's yellow flare shows high on the right. The
# wall reaches the spawner's line of sight at 3 s: the third picture has less than half of the
# magenta (the occlusion query hides it a frame or two later), while the lamp's flare stays. The
# PNGs are kept on failure.
#
#   LensFlareRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_LENSFLARE_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_LENSFLARE_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
magenta="255,0,255"
yellow="255,255,0"
tolerance=60
# The spawner projects to about (64, 36): 0.6 of the half-width left of the centre (160, 90) and
# 0.6 of the half-height above it; its halo is about 8 pixels across. The last ghost sits at a
# quarter of the source's offset from the centre, about (136, 76).
source_x=64
source_y=36
centre_x=160
centre_y=90

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
# Its pictures are checked as the default performance profile draws them.
profile_switch=""

# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_Flares.level.ot" $(timed_picture_switches 2.2,2.7,4.2)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Flares.level.ot"
grep -q "main window open (320x180)" "$out" || fail "the main window is not 320 x 180"
counts=()
lamps=()
for n in 1 2 3; do
    take_timed_shot "$n"
    lamp=$("$check" "$shot" "$yellow" "$tolerance" 10 box) || fail "picture $n shows no lamp flare ($lamp; kept: $shot)"
    lamps+=("${lamp%% *}")
    result=$("$check" "$shot" "$magenta" "$tolerance" 0 box)
    echo "picture $n: magenta $result, yellow $lamp (pixels, centre, box)"
    read -r count x y left top right bottom <<< "$result"
    counts+=("$count")
    [ "$n" -eq 3 ] && break
    [ "$count" -ge 40 ] || fail "picture $n shows no spawner flare ($result; kept: $shot)"
    # From the halo at the projected source to the last ghost, a quarter of the way from the centre.
    [ "$left" -ge $((source_x - 12)) ] && [ "$left" -le $((source_x - 2)) ] &&
        [ "$top" -ge $((source_y - 12)) ] && [ "$top" -le $((source_y - 2)) ] ||
        fail "picture $n: the flare does not start at the projected source ($result; kept: $shot)"
    [ "$right" -ge 128 ] && [ "$right" -le 148 ] && [ "$bottom" -ge 70 ] && [ "$bottom" -le 86 ] ||
        fail "picture $n: the ghosts do not reach a quarter of the way from the centre ($result; kept: $shot)"
    # Their centre lies on the line from the source through the screen centre (within 3 pixels).
    awk -v x="$x" -v y="$y" -v sx=$source_x -v sy=$source_y -v cx=$centre_x -v cy=$centre_y 'BEGIN {
        dx = cx - sx; dy = cy - sy; d = ((x - sx) * dy - (y - sy) * dx) / sqrt(dx * dx + dy * dy);
        exit (d < -3 || d > 3) }' || fail "picture $n: the flare leaves the line through the centre ($result; kept: $shot)"
done
[ $((counts[2] * 2)) -lt "${counts[1]}" ] ||
    fail "the wall did not hide the spawner's flare: ${counts[*]} magenta pixels (kept: $(logged_pictures | tr '\n' ' '))"
[ $((lamps[2] * 2)) -ge "${lamps[1]}" ] ||
    fail "the lamp's flare faded too: ${lamps[*]} yellow pixels (kept: $(logged_pictures | tr '\n' ' '))"
stop_program
