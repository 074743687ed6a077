#!/usr/bin/env bash
# The game shell on a virtual X display (356 x 200, a 320 x 180 window), from data/ with private
# HOME and XDG folders: the log shows the game's start hooks in priority order, then the scene
# built with its 49 input actions, play level 0 requested, player 1 on the keyboard with the
# W A S D moves, the message box loaded in its layer, the game's sound bank set held with its two
# banks, its five text tables read (one sentence each) and the game UI desktop made under the tool UI desktop, each once; a
# PrintScreen picture passes the first lit frame's check; SIGTERM runs the stop hooks in reverse
# and exits 0. The first run is in English ("-loc=EN"): the game's texts stay French (its "GAM"
# default without a settings profile) and the menus' system texts are English. A second run in
# French ("-loc=FR") reads the system texts in French. A third run under a French keyboard layout
# (setxkbmap fr) logs the Z Q S D moves.
#
#   GameShellRunTest.sh <program> <lit_frame_check>
set -u

if [ -z "${Q_GAME_SHELL_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_GAME_SHELL_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# wait_for <line>: at most a minute.
wait_for() {
    for _ in $(seq 1 600); do
        grep -q -- "$1" "$out" && return 0
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    fail "'$1' was not logged"
}

once() {
    local n
    n=$(grep -c -- "$1" "$out")
    [ "$n" -eq 1 ] || fail "'$1' logged $n times"
}

# stop_and_check_teardown: SIGTERM; the stop hooks run in the reverse of the start hooks' order.
stop_and_check_teardown() {
    local rc=0 starts stops
    kill -TERM "$pid"
    wait "$pid" || rc=$?
    pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
    starts=$(sed -n 's/.*Game: start hook \([0-9]*\):.*/\1/p' "$out" | tr '\n' ' ')
    stops=$(sed -n 's/.*Game: stop hook \([0-9]*\)$/\1/p' "$out" | tac | tr '\n' ' ')
    [ -n "$starts" ] && [ "$starts" = "$stops" ] || fail "stop hooks ($stops) are not the start hooks ($starts) reversed"
}

# The first run: the virtual display's own US layout (a layout set just before the program starts
# can reach it mid-start under load, and its keys then come unmapped).
start_program "$program" "-loc=EN"
wait_for "Game: player 1 on the keyboard"
wait_for "Game: play level 0 requested"
starts=$(sed -n 's/.*Game: start hook \([0-9]*\):.*/\1/p' "$out" | tr '\n' ' ')
[ "$starts" = "20001 9999 3001 3000 3000 1750 1750 1750 0 " ] || fail "start hooks ran as: $starts"
# The hooks of 1750 and above run before the engine start builds the scene.
hooks_line=$(grep -n "Game: start hook 1750: physic layers" "$out" | head -1 | cut -d: -f1)
scene_line=$(grep -n "Game: scene built, 49 input actions" "$out" | head -1 | cut -d: -f1)
[ -n "$hooks_line" ] && [ -n "$scene_line" ] && [ "$hooks_line" -lt "$scene_line" ] || fail "the scene was built before the hooks"
once "Game: scene built, 49 input actions"
once "Game: game UI desktop with 6 layers under the tool UI desktop"
once 'Game: message box "InGame\\HudMessageBoxUiDesc.level.ot" loaded in the "MessageBox" layer'
once "Game: play level 0 requested"
once "Game: player 1 on the keyboard, moves W A S D"
once "Game: sound bank set .*Tiklins.bankset, 2 banks"
once 'Game: text tables hold 9 sentences; "Name_OK" reads "OK"'
once 'Game: texts in FR, system texts in EN: "Lang_FR" reads "Français", "Name_Yes" reads "Yes"'
size=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
width=${size%x*}
height=${size#*x}
passed=""
shoot_lit_frame "$check" "$width" "$height" "0.5,0.5" "0.5,0.535" && passed=1
file=$shot_file
[ -n "$passed" ] || fail "the game's first lit frame is not lit as expected (kept: $file)"
rm -f "$file"
# PrintScreen is a keyboard key: player 1 stays on the keyboard.
once "Game: player 1 on the keyboard"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_and_check_teardown
rm -f "$out"

# The second run: in French, the menus' system texts are French too.
start_program "$program" "-loc=FR"
wait_for "Game: player 1 on the keyboard"
once 'Game: texts in FR, system texts in FR: "Lang_FR" reads "Français", "Name_Yes" reads "Oui"'
grep -q "ERROR" "$out" && fail "errors were logged in the French run"
stop_and_check_teardown
rm -f "$out"

# The third run: a French layout moves with Z Q S D. Some X servers accept the request and keep
# their keymap: the run is made only when the key at the Q place then types "a".
french_taken() {
    command -v xkbcomp > /dev/null 2>&1 &&
        xkbcomp -w0 "$DISPLAY" - 2> /dev/null | grep -A2 "key <AD01>" | grep -q "\[ *a,"
}
if setxkbmap fr 2> /dev/null && french_taken; then
    start_program "$program"
    wait_for "Game: player 1 on the keyboard"
    once "Game: player 1 on the keyboard, moves Z Q S D"
    stop_and_check_teardown
    rm -f "$out"
    setxkbmap us 2> /dev/null
else
    echo "the X server keeps its layout after setxkbmap fr: the French run is skipped"
fi
echo "passed"
