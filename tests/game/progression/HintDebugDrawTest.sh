#!/usr/bin/env bash
# The quest hint's and the interactibles' debug drawing in the program, on a 320 x 180 virtual X
# screen with private user folders: the root level runs twice to a picture the program takes at
# 3 s of game time (fixed steps), the second time with "-debugdraw=" naming the interactible and
# the quest hint. Only the second picture shows the hint's opaque green sphere and the light green
# spheres of the player sample's pickups (interactibles, active). No error is logged. The PNGs are
# kept on failure.
#
#   HintDebugDrawTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_HINT_DEBUG_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_HINT_DEBUG_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
count=$2

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# picture [switch...]: a run to the timed picture; sets shot to a copy kept past the run.
picture() {
    # shellcheck disable=SC2046
    start_program "$program" $(timed_picture_switches 3) "$@"
    take_timed_shot 1
    grep -q "ERROR" "$out" && fail "errors were logged"
    kept=$(mktemp --suffix=.png)
    cp "$shot" "$kept"
    stop_program
    shot=$kept
}
# pixels <picture> <r,g,b>: how many pixels lie within 12 of the colour.
pixels() {
    "$count" "$1" "$2" 12 0 | awk '{ print $1 }'
}

picture
plain=$shot
picture "-debugdraw=qCTkEntityCpntInteractible,qCTkEntityCpntQuestHint"
drawn=$shot
for colour in "0,255,0" "128,255,128"; do
    before=$(pixels "$plain" "$colour")
    after=$(pixels "$drawn" "$colour")
    [ -n "$before" ] && [ -n "$after" ] || fail "the pictures cannot be read (kept: $plain $drawn)"
    echo "$colour: $before pixels without the switch, $after with it"
    [ "$after" -ge $((before + 6)) ] ||
        fail "the debug drawing added no $colour pixels ($before without, $after with; kept: $plain $drawn)"
done
rm -f "$plain" "$drawn"
echo "PASS: the quest hint's and the interactibles' debug spheres are drawn on request"
