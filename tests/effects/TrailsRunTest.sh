#!/usr/bin/env bash
# The trail sample in the program, on a 640 x 360 virtual X screen (the sample's trails are a few
# pixels wide at 320 x 180) with private user folders, the trail sample level loaded beside the
# root's (-withlevel=). Three magenta particles 0.12 m across, 0.3 m apart, rise straight up at
# 1.5 m/s from the game's start in front of the sample's own camera; each trail's points live 0.6 s. The program takes its own pictures at 0.5 s and 0.9 s of
# game time, the game advancing in fixed steps (the same pictures at any frame rate). The pixels
# per metre at the particles come from the columns' spacing in the first picture. In both, each
# column is a magenta run at least four billboard widths long: the particle at its top and its
# trail below. Between the pictures the run's top climbs with the particle (0.6 m) and nothing
# lies ahead of it; its bottom, the oldest points, climbs too (by 0.45 m, the trail no longer
# reaching the emitter), leaving no magenta below it, and the run is never longer than the
# particle's last 0.6 s of travel. The PNGs are kept on failure.
#
#   TrailsRunTest.sh <program> <fountain_hue_check>
set -u

if [ -z "${Q_TRAILS_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_TRAILS_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 640x360x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
hue_check=$2
# The three columns (the particles project near x = 288, 320 and 352) and the rows they climb
# through, against the dark wall and sky (the player sample's magenta-violet body lies lower left).
columns=(288 320 352)
reach=12
rows=(0 200)
# Magenta: hue -60, blended with the dark blue wall it turns a little bluer.
magenta=(-75 -45 30 60)
spacing=0.3
size=0.12
climb=0.6
tail_climb=0.45
life_travel=0.9

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
# Its pictures are checked as the default performance profile draws them.
profile_switch=""

# run <column>: "count left top right bottom hue" of the magenta in the column of the current shot.
run() {
    "$hue_check" "$shot" "${magenta[@]}" $(($1 - reach)) "${rows[0]}" $(($1 + reach)) "${rows[1]}" || echo 0
}

# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_Trails.level.ot" $(timed_picture_switches 0.5,0.9)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Trails.level.ot"
grep -q "main window open (640x360)" "$out" || fail "the main window is not 640 x 360"
take_timed_shot 1
first=$shot
tops=()
bottoms=()
centres=()
for column in "${columns[@]}"; do
    result=$(run "$column")
    echo "picture 1, column $column: $result (count left top right bottom hue)"
    read -r count left top right bottom _ <<< "$result"
    [ "$count" -ge 40 ] || fail "picture 1 shows no magenta run at column $column ($result; kept: $shot)"
    tops+=("$top")
    bottoms+=("$bottom")
    centres+=($((left + right)))
done
# Pixels per metre at the particles' depth, from the outer columns 0.6 m apart.
scale=$(awk -v a="${centres[0]}" -v b="${centres[2]}" -v s=$spacing 'BEGIN { printf "%.2f", (b - a) / 2 / (2 * s) }')
echo "pixels per metre: $scale"
awk -v k="$scale" 'BEGIN { exit !(k >= 60 && k <= 160) }' || fail "the columns are not 0.3 m apart on the screen ($scale px/m; kept: $shot)"
take_timed_shot 2
for i in 0 1 2; do
    column=${columns[$i]}
    result=$(run "$column")
    echo "picture 2, column $column: $result"
    read -r count _ top _ bottom _ <<< "$result"
    [ "$count" -ge 40 ] || fail "picture 2 shows no magenta run at column $column ($result; kept: $first $shot)"
    # Both runs at least four billboard widths long: far longer than a particle alone.
    awk -v k="$scale" -v s=$size -v a=$((bottoms[i] - tops[i])) -v b=$((bottom - top)) 'BEGIN {
        exit !(a >= 4 * s * k && b >= 4 * s * k) }' ||
        fail "column $column: runs of $((bottoms[i] - tops[i])) and $((bottom - top)) pixels, less than four billboard widths (kept: $first $shot)"
    # The top follows the particle, within a sixth of its climb.
    awk -v k="$scale" -v c=$climb -v d=$((tops[i] - top)) 'BEGIN { exit !(d >= c * k * 5 / 6 && d <= c * k * 7 / 6) }' ||
        fail "column $column: the run's top climbed $((tops[i] - top)) pixels, not the particle's $climb m (kept: $first $shot)"
    # The oldest points died: the tail left the emitter, and the run is no longer than the last
    # 0.6 s of travel and the particle.
    awk -v k="$scale" -v c=$tail_climb -v d=$((bottoms[i] - bottom)) -v l=$((bottom - top)) -v t=$life_travel -v s=$size '
        BEGIN { exit !(d >= c * k * 2 / 3 && l <= (t + s) * k) }' ||
        fail "column $column: the tail climbed $((bottoms[i] - bottom)) pixels in a run of $((bottom - top)) (kept: $first $shot)"
    below=$("$hue_check" "$shot" "${magenta[@]}" $((column - reach)) $((bottom + 3)) $((column + reach)) "${bottoms[i]}" || true)
    [ "${below%% *}" = 0 ] || fail "column $column: magenta left below the tail ($below; kept: $first $shot)"
done
stop_program
