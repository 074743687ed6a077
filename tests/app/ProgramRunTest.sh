#!/usr/bin/env bash
# Runs the program until its main window is open and frames run, sends it SIGTERM and expects a
# clean exit (code 0) with no thread but the main one left at the end. Run from the program's
# working folder.
#
#   ProgramRunTest.sh <program> headless   hidden window ("-cmdline") on the current video driver
#   ProgramRunTest.sh <program> x11        on an X display (RunUnderXvfb.sh gives one): a shown
#                                          window with the engine's class, then a hidden one with
#                                          "-cmdline"
#   ProgramRunTest.sh <program> lost_display   on an X server of its own, which is then killed:
#                                          the program ends with code 1 and says why
set -u

program=$1
mode=${2:-headless}

. "$(dirname "$0")/PrivateUserFolders.sh"

fail() {
    echo "FAIL: $*"
    [ -n "${out:-}" ] && [ -f "$out" ] && { echo "--- program output"; cat "$out"; }
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2> /dev/null
    exit 1
}

# Starts the program with the given arguments and waits until its main window is open.
start() {
    out=$(mktemp)
    # A sanitized program's leak checker names each thread it scans at exit.
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}log_threads=1" "$program" "$@" > "$out" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        grep -q "main window open" "$out" && break
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2> /dev/null || fail "the program ended by itself"
    grep -q "main window open" "$out" || fail "no main window within a minute"
    # Some frames.
    sleep 1
    kill -0 "$pid" 2> /dev/null || fail "the program ended by itself"
}

# Waits up to a minute, while the program runs, for a line in its output.
wait_for() {
    for _ in $(seq 1 600); do
        grep -q "$1" "$out" && return 0
        kill -0 "$pid" 2> /dev/null || return 1
        sleep 0.1
    done
    return 1
}

# SIGTERM ends the run as closing the main window does: the program shuts down and exits 0.
stop() {
    kill -TERM "$pid"
    local rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
    # Every thread has ended before the process exits: one still running (a driver's worker, a
    # detached task) would work on while the libraries under it are torn down.
    local threads
    threads=$(grep -c "Processing thread" "$out")
    [ "$threads" -le 1 ] || fail "$threads threads still ran when the program exited"
    rm -f "$out"
    pid=""
}

# The map state of the program's window, found by its class.
map_state() {
    local id
    for id in $(xwininfo -root -tree | awk '/^ +0x[0-9a-f]+/ {print $1}'); do
        if xprop -id "$id" WM_CLASS 2> /dev/null | grep -q '"LumethWndClass"'; then
            xwininfo -id "$id" | awk -F': *' '/Map State/ {print $2}'
            return 0
        fi
    done
    echo "none"
}

# True when the program's window carries a 32 x 32 icon.
has_icon() {
    local id
    for id in $(xwininfo -root -tree | awk '/^ +0x[0-9a-f]+/ {print $1}'); do
        if xprop -id "$id" WM_CLASS 2> /dev/null | grep -q '"LumethWndClass"'; then
            xprop -id "$id" _NET_WM_ICON 2> /dev/null | grep -q 'Icon (32 x 32)'
            return
        fi
    done
    return 1
}

case "$mode" in
headless)
    start -cmdline
    # Started in data/, the program takes data/TiklinsResources as its resource root.
    grep -q "Resource database of /.*/TiklinsResources/: folders" "$out" || fail "data/TiklinsResources is not the resource root, or its path is not written with slashes"
    # Nobody sees the hidden window: its frames are not rasterised (logged at its first frame, which
    # a loaded machine can take well over the second above to reach).
    wait_for "Render: the frames of a hidden window are not rasterised" || fail "the hidden window's frames were rasterised"
    stop
    ;;
x11)
    start
    state=$(map_state)
    [ "$state" = IsViewable ] || fail "the window is not shown (map state: $state)"
    has_icon || fail "the window has no icon"
    grep -q "Render: the frames of a hidden window are not rasterised" "$out" && fail "the shown window's frames were not rasterised"
    stop
    start -cmdline
    state=$(map_state)
    [ "$state" = IsUnMapped ] || fail "the headless window is not hidden (map state: $state)"
    stop
    ;;
lost_display)
    command -v Xvfb > /dev/null 2>&1 || { echo "Xvfb is missing: test skipped"; exit 77; }
    # The server picks a free display and writes its number once it accepts clients.
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3> "$number_file" 2> /dev/null &
    server=$!
    trap 'kill -KILL "$server" 2> /dev/null; rm -f "$number_file"' EXIT
    for _ in $(seq 1 300); do
        [ -s "$number_file" ] && break
        sleep 0.1
    done
    [ -s "$number_file" ] || fail "Xvfb gave no display"
    export DISPLAY=":$(head -n 1 "$number_file")"
    export SDL_VIDEODRIVER=x11
    start
    kill -KILL "$server"
    # Xlib's own handler would exit() into a teardown that asks the dead server again, forever.
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2> /dev/null && fail "the program still ran a minute after its display went"
    rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc after the display went"
    grep -q "FATAL    Display: the connection to the X display was lost; the program ends" "$out" ||
        fail "the program did not say the display was lost"
    rm -f "$out"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "passed ($mode)"
