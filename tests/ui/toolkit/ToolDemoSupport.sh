# Sourced by the tool demos of tool_demos/ (run by ToolDemoRunTest.sh, each as
#   bash tool_demos/<demo>.sh <program> <region_colour_check> <the demo's tool sample folder>
# from the build's "toolsample-<demo>" roots that qrsc mktoolsample makes for it).
#
# tool_demo_screen <width>x<height> "$@": runs the calling demo again on an X screen of that size of
# its own (with the further server arguments of $Q_TOOL_DEMO_SERVER_ARGS), unless it already runs
# on one; then enters the demo's folder and loads the program helpers (start_program, fail, logged,
# wait_game_time, hold_key_until...).
tool_demo_screen() {
    # The server does not repeat keys ("-r"): on a loaded machine xdotool can be held up between a
    # key's press and its release long enough for a repeat, and "abc" is typed "aaaaabc".
    local size=$1
    shift
    if [ "${Q_TOOL_DEMO_SCREEN:-}" != "$size" ]; then
        command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is missing: demo skipped"; exit 77; }
        exec env -u SDL_VIDEODRIVER Q_TOOL_DEMO_SCREEN="$size" bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 ${size}x24 -nolisten tcp -r ${Q_TOOL_DEMO_SERVER_ARGS:-}" \
            bash "$0" "$@"
    fi
    program=$1
    check=$2
    cd "$3" || { echo "FAIL: no tool demo folder $3"; exit 1; }
    . "$(dirname "${BASH_SOURCE[0]}")/../../app/ProgramXvfbSupport.sh"
}

# tool_wait_logged <pattern> <seconds>: true once the program logged a line matching pattern.
tool_wait_logged() {
    local start=$SECONDS
    until logged 1 "$1" || [ $((SECONDS - start)) -ge "$2" ]; do
        sleep 0.1
    done
    logged 1 "$1"
}

# tool_rect <name>: "x,y,w,h" of the last "Tool sample: <name> at x,y wxh" line.
tool_rect() {
    sed -n "s/.*Tool sample: $1 at \([0-9-]*\),\([0-9-]*\) \([0-9-]*\)x\([0-9-]*\).*/\1,\2,\3,\4/p" "$out" | tail -1
}

# tool_screenshot: presses the screenshot key until a PNG is logged and sets shot to its path.
tool_screenshot() {
    hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | head -1 | tr '\\' '/')
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
}

# tool_stop: ends the program with SIGINT, which must give exit code 0, keeps the screenshot in
# $Q_KEEP_SHOT when set and removes it and the output.
tool_stop() {
    local rc=0
    kill -INT "$pid"
    wait "$pid" || rc=$?
    pid=""
    [ "$rc" -eq 0 ] || { echo "the picture is kept: $shot"; fail "exit code $rc after SIGINT"; }
    if [ -n "${Q_KEEP_SHOT:-}" ]; then cp "$shot" "$Q_KEEP_SHOT"; fi
    rm -f "$shot" "$out"
}
