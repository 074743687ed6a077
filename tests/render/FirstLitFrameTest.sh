#!/usr/bin/env bash
# The first lit frame: the program runs from its working folder on a 356 x 200 virtual X screen (its
# window is at most the screen's size), takes a screenshot with the 'Take screen shot' key, stops on SIGINT
# with exit code 0, and the picture is checked (lit_frame_check). The PNG is kept on failure.
#
#   FirstLitFrameTest.sh <program> <lit_frame_check>
set -u

if [ -z "${Q_LIT_FRAME_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_LIT_FRAME_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# Where the prop's top (towards the sun) and its front (turned further away) show in the window, as
# fractions of its width and height.
top_face="0.5,0.5"
front_face="0.5,0.535"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

start_program "$program"
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
case "$size" in
    [0-9]*x[0-9]*) ;;
    *) fail "the main window's size was not logged" ;;
esac
width=${size%x*}
height=${size#*x}
{ [ "$width" -le 356 ] && [ "$height" -le 200 ]; } || fail "the main window ($size) is larger than the screen"
passed=""
shoot_lit_frame "$check" "$width" "$height" "$top_face" "$front_face" && passed=1
file=$shot_file
if [ -z "$passed" ]; then
    echo "the picture is kept: $file"
    fail "the first frame is not lit as expected"
fi

rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { echo "the picture is kept: $file"; fail "exit code $rc after SIGINT"; }
if [ -n "${Q_KEEP_SHOT:-}" ]; then cp "$file" "$Q_KEEP_SHOT"; fi
rm -f "$file" "$out"
echo "passed"
