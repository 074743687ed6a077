#!/usr/bin/env bash
# The animation sample moves on screen: the program runs from its working folder on a 356 x 200
# virtual X screen with a private home and settings folders, the sample cameras settle (their last
# blend logs its end), then
# screenshots a second or two apart (the 'Take screen shot' key) are compared (animated_frames_check):
# the pixels of the sample's looping skinned capsule changed while the still part of the picture
# kept its pixels. The walk leans the capsule through each angle twice a loop and the pictures come
# at times the test cannot choose, so two of them may show nearly the same lean (and pictures taken
# at a steady beat can keep the walk's phase): the gaps between pictures grow, each new picture is
# compared with every earlier one, up to six pictures, and the first pair that passes wins. The
# PNGs are kept on failure.
#
#   AnimatedFramesTest.sh <program> <animated_frames_check>
set -u

if [ -z "${Q_ANIM_FRAMES_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_ANIM_FRAMES_DISPLAY=1 xvfb-run -a -s "-screen 0 356x200x24 -nolisten tcp" \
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

start_program "$program"
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
case "$size" in
    [0-9]*x[0-9]*) ;;
    *) fail "the main window's size was not logged" ;;
esac
width=${size%x*}
height=${size#*x}
# The sample cameras cut and blend during the first seconds of game time (more on a loaded machine):
# the pictures are taken once the last blend has ended.
for _ in $(seq 1 1200); do
    grep -q "camera: blend ended on SampleCameraB" "$out" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
grep -q "camera: blend ended on SampleCameraB" "$out" || fail "the sample cameras did not settle within two minutes"
sleep 1

# take_shot <n>: holds the screenshot key until the n-th screenshot is logged (a slow frame under a
# loaded machine must still see the key), at most a minute; sets shot to its file.
take_shot() {
    local window logged=""
    window=$(xdotool search --class LumethWndClass | head -1)
    [ -n "$window" ] || fail "the program's window is not on the display"
    xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" 20 20 || fail "the window takes no focus"
    xdotool keydown Print
    for _ in $(seq 1 600); do
        logged=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | sed -n "$1p")
        [ -n "$logged" ] && break
        sleep 0.1
    done
    xdotool keyup Print
    [ -n "$logged" ] || fail "no screenshot logged after the screenshot key"
    shot=$(printf '%s' "$logged" | tr '\\' '/')
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
}

pictures_until_moved "$check" "$width" "$height" "$moving" "$still"
if [ -z "$passed" ]; then
    echo "the pictures are kept: ${shots[*]}"
    fail "the animated capsule did not move between screenshots"
fi

rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGINT"
rm -f "${shots[@]}" "$out"
echo "passed"
