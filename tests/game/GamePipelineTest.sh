#!/usr/bin/env bash
# The game's own pipeline in the program: on a 356 x 200 virtual X screen, with a private home and
# XDG folders, the log names qCTkRenderPipeline as the main view's pipeline; a screenshot taken
# with the 'Take screen shot' key passes the first lit frame's checks (lit_frame_check) and its far
# ground rows lie nearer the sample height fog's colour than its near ground rows (fog_rows_check).
# The PNG is kept on failure.
#
#   GamePipelineTest.sh <program> <lit_frame_check> <fog_rows_check>
set -u

if [ -z "${Q_GAME_PIPELINE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_GAME_PIPELINE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
lit_check=$2
fog_check=$3
# The sample look's height fog colour (0, 0, 0.05) in bytes, and the rows compared.
fog_colour="0,0,13"
far_rows=0.38
near_rows=0.93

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
for _ in $(seq 1 300); do
    grep -q "Main view's render pipeline:" "$out" && break
    sleep 0.1
done
grep -q "Main view's render pipeline: qCTkRenderPipeline" "$out" || fail "the main view does not draw through qCTkRenderPipeline"
wait_for_settled_cameras

passed=""
file=""
for attempt in 1 2 3; do
    hold_key_until Print logged "$attempt" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | sed -n "${attempt}p")
    file=$(printf '%s' "$shot" | tr '\\' '/')
    [ -f "$file" ] || fail "the logged screenshot $file is missing"
    if "$lit_check" "$file" "$width" "$height" "0.5,0.5" "0.5,0.535" &&
        "$fog_check" "$file" "$fog_colour" "$far_rows" "$near_rows"; then
        passed=1
        break
    fi
    wait_game_time 2
done
if [ -z "$passed" ]; then
    echo "the picture is kept: $file"
    fail "the game pipeline's frame is not lit and fogged as expected"
fi

rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || { echo "the picture is kept: $file"; fail "exit code $rc after SIGINT"; }
if [ -n "${Q_KEEP_SHOT:-}" ]; then cp "$file" "$Q_KEEP_SHOT"; fi
remove_logged_pictures
rm -f "$out"
echo "passed"
