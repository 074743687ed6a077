#!/usr/bin/env bash
# The animation sample moves on screen: the program runs from its working folder on a 356 x 200
# virtual X screen with a private home and settings folders, the sample cameras settle (their last
# blend logs its end), and pictures the program takes by itself at named game times, the game
# advancing in fixed steps, are compared (animated_frames_check): the pixels of the sample's
# looping skinned capsule changed while the still part of the picture kept its pixels. The
# pictures are the same at any frame rate: the first two, 0.7 s apart, show the walk at two far
# leans; each further one is compared with every earlier one, so a small change of the sample
# still finds a pair. The PNGs are kept on failure.
#
#   AnimatedFramesTest.sh <program> <animated_frames_check>
set -u

if [ -z "${Q_ANIM_FRAMES_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_ANIM_FRAMES_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# Where the looping capsule walks, and a stretch of ground where nothing moves, as fractions of the
# window's width and height (x0,y0,x1,y1).
moving="0.54,0.35,0.64,0.58"
still="0.05,0.70,0.30,0.95"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# Well after the cameras have settled (2 s of game time).
# shellcheck disable=SC2046
start_program "$program" $(timed_picture_switches 4,4.7,5.05,5.4)
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
case "$size" in
    [0-9]*x[0-9]*) ;;
    *) fail "the main window's size was not logged" ;;
esac
width=${size%x*}
height=${size#*x}
wait_for_settled_cameras

pictures_until_moved "$check" "$width" "$height" "$moving" "$still" 4
if [ -z "$passed" ]; then
    echo "the pictures are kept: ${shots[*]}"
    fail "the animated capsule did not move between screenshots"
fi

rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGINT"
remove_logged_pictures
rm -f "$out"
echo "passed"
