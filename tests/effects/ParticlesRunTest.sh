#!/usr/bin/env bash
# The particle sample in the program, on a 320 x 180 virtual X screen with private user folders,
# the particle sample level loaded beside the root's (-withlevel=; the default set leaves it out):
# its fountain plays from the game's start and rises from its holder on the ground, in front of the
# first sample camera, which holds the view until its switch at 1 s. The program takes its own
# pictures at 0.5 s and 1 s of game time, the game advancing in fixed steps (the same pictures at
# any frame rate): both show magenta billboards, none below the holder's place in the picture, and
# the second more of them, reaching higher (the fountain has not yet lost a particle). The PNGs are
# kept on failure.
#
#   ParticlesRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_PARTICLES_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PARTICLES_RUN_DISPLAY=1 xvfb-run -a -s "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# Magenta, the billboards' opaque cores (the player sample's violet body shows with green in it).
magenta="255,0,255"
tolerance=40
# The holder stands at row 78 of the 320 x 180 picture; a billboard reaches 4 rows below its
# centre: every magenta pixel lies above row 84.
holder_row=84

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# shellcheck disable=SC2046
start_program "$program" "-withlevel=Levels\\Game\\Sample_Particles.level.ot" $(timed_picture_switches 0.5,1)
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Particles.level.ot"
grep -q "main window open (320x180)" "$out" || fail "the main window is not 320 x 180"
counts=()
tops=()
for n in 1 2; do
    take_timed_shot "$n"
    result=$("$check" "$shot" "$magenta" "$tolerance" 20 box) || fail "picture $n shows no fountain ($result; kept: $shot)"
    echo "picture $n: $result (magenta pixels, centre, box)"
    read -r count _ _ _ top _ bottom <<< "$result"
    [ "$bottom" -lt "$holder_row" ] || fail "picture $n has magenta below the holder ($result; kept: $shot)"
    counts+=("$count")
    tops+=("$top")
done
[ "${counts[1]}" -gt "${counts[0]}" ] && [ "${tops[1]}" -lt "${tops[0]}" ] ||
    fail "the fountain did not grow: ${counts[*]} magenta pixels, tops at ${tops[*]} (kept: $(logged_pictures | tr '\n' ' '))"
stop_program
