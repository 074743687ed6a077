#!/usr/bin/env bash
# The cinematic camera sample in the program, on a 320 x 180 virtual X screen with private user
# folders, loaded with -withlevel=. PrintScreen pictures at four moments of its cinematic: the red
# cube covers at least 1.5 times more pixels at 35 degrees than at 70, the top and bottom 20 rows
# are black while the bars show (and are not before), the mean brightness of the faded picture is
# below a tenth of the wide view's, and once the entity's animated camera has taken the view close
# before the cube the cube covers at least four times the wide view's pixels. The pictures are kept
# on failure.
#
#   CineCameraRunTest.sh <program> <colour_check> <bands_check>
set -u

if [ -z "${Q_CINE_CAMERA_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CINE_CAMERA_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
bands_check=$3
# The cube's flat red as the screenshots show it; the rows the bars must cover, measured left of
# the program's frame rate and version texts.
cube="123,0,0"
rows=20
columns=200
# Where the pictures are kept: outside the private folders, which go at exit.
keep=${Q_CINE_CAMERA_KEEP:-${TMPDIR:-/tmp}}
. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

kept=()
# shoot <name> <line>: waits for the line, then a PrintScreen picture kept as <name>.
shoot() {
    wait_for "$2"
    local count
    count=$(logged_pictures | wc -l)
    hold_key_until Print logged $((count + 1)) 'Screenshot: .*\.png' || fail "no screenshot logged after '$2'"
    local shot
    shot=$(logged_pictures | tail -n 1)
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    cp "$shot" "$pictures.$1.png"
    kept+=("$pictures.$1.png")
}
cube_pixels() {
    "$colour_check" "$1" "$cube" 30 1 | awk '{ print $1 }'
}

pictures=$(mktemp "$keep/cine_camera.XXXXXX") || fail "no name for the pictures"
rm -f "$pictures"
start_program "$program" "-withlevel=Levels\\Game\\Sample_CineCamera.level.ot"
wait_for "root level set: .*Levels\\\\Game\\\\Sample_CineCamera.level.ot"
shoot wide "Sample cine camera: wide view"
shoot narrow "Sample cine camera: narrow view"
shoot bars "Sample cine camera: black bars"
shoot faded "Sample cine camera: faded out"
shoot close "Sample cine camera: animated camera"
grep -q "ERROR" "$out" && fail "errors were logged (kept: ${kept[*]})"
stop_program

wide=$(cube_pixels "$pictures.wide.png")
narrow=$(cube_pixels "$pictures.narrow.png")
close=$(cube_pixels "$pictures.close.png")
echo "cube pixels: $wide at 70 degrees, $narrow at 35, $close through the animated camera"
[ -n "$wide" ] && [ "$wide" -gt 0 ] || fail "no cube in the wide view (kept: ${kept[*]})"
awk -v w="$wide" -v n="${narrow:-0}" 'BEGIN { exit !(n >= 1.5 * w) }' ||
    fail "the cube does not grow 1.5 times at 35 degrees (kept: ${kept[*]})"
awk -v w="$wide" -v c="${close:-0}" 'BEGIN { exit !(c >= 4 * w) }' ||
    fail "the animated camera does not show the cube close (kept: ${kept[*]})"

read -r wide_mean wide_top wide_bottom <<< "$("$bands_check" "$pictures.wide.png" "$rows" "$columns")"
read -r _ bars_top bars_bottom <<< "$("$bands_check" "$pictures.bars.png" "$rows" "$columns")"
read -r faded_mean _ _ <<< "$("$bands_check" "$pictures.faded.png" "$rows" "$columns")"
echo "wide: mean $wide_mean, top $wide_top, bottom $wide_bottom; bars: top $bars_top, bottom $bars_bottom; faded: mean $faded_mean"
[ "$wide_top" -gt 16 ] && [ "$wide_bottom" -gt 16 ] || fail "the rows are black before the bars (kept: ${kept[*]})"
[ "$bars_top" -le 16 ] && [ "$bars_bottom" -le 16 ] || fail "the top or bottom $rows rows are not black (kept: ${kept[*]})"
awk -v f="$faded_mean" -v w="$wide_mean" 'BEGIN { exit !(f < w / 10) }' ||
    fail "the faded picture is not below a tenth of the wide view's brightness (kept: ${kept[*]})"
rm -f "${kept[@]}"
echo "passed"
