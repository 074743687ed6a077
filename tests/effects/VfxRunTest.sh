#!/usr/bin/env bash
# The visual-effect sample in the program, on a 356 x 200 virtual X screen with private user
# folders and SDL's disk audio driver, the visual-effect sample level loaded beside the root's
# (-withlevel=; the default set leaves it out): its VFX instance plays its looping 6 s timeline from
# the game's start, whose sound entry sounds the 440 Hz tone (1 s) at its start. After the first
# (sounded while the program is still busy starting) the recording holds at least three bursts of
# the tone, each about a second long, their starts about six seconds apart (4 to 10 s: a loaded
# machine drops parts of a burst or slows the game's time), and nothing else.
#
#   VfxRunTest.sh <program> <tone_bursts_check>
set -u

if [ -z "${Q_VFX_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_VFX_RUN_DISPLAY=1 xvfb-run -a -s "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

recording="$q_user_root/vfx.pcm"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording"
start_program "$program" "-withlevel=Levels\\Game\\Sample_Vfx.level.ot"
wait_for "Game: player 1 on the keyboard"
grep -q "root level set: .*Levels\\\\Game\\\\Sample_Vfx.level.ot" "$out" || fail "the sample level was not loaded"
# Four loops and a part of a fifth, in game time: a loaded machine's game runs slower than the clock.
wait_game_time 26
stop_program_keep_output() {
    kill -TERM "$pid"
    wait "$pid" || fail "the program did not end cleanly after SIGTERM"
    pid=""
}
stop_program_keep_output
[ -s "$recording" ] || fail "nothing was recorded"
"$check" "$recording" 440 3 0.5 2 4 10 || fail "the recording does not hold the tone once every loop"
remove_logged_pictures
rm -f "$out"
