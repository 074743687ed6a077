#!/usr/bin/env bash
# The engine's start-up road in the program, from the engine-menus sample's resource roots: the log
# shows the splash picture state, the press-any-key screen and, after a key, the main menu. Return
# opens the options; Right on the language row logs "FR" and a PrintScreen picture of the options
# screen differs from the one taken before; on the key-binding row Return then F binds F (logged);
# Escape goes back, and Quit on the main menu ends the program with exit code 0. The pictures mark
# the focused row: the main menu's Options, then its Quit, and the options' first row, in the
# focused teal, the other rows in their own colour.
#
#   EngineBootRunTest.sh <program> <engine-menus sample folder> <body_colour_check>
set -u

if [ -z "${Q_ENGINE_BOOT_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_ENGINE_BOOT_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$3
cd "$2" || { echo "FAIL: no engine-menus sample folder $2"; exit 1; }

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# press <key> <count> <pattern>: holds the key until the log holds count lines matching pattern; the
# input step sees it up before the next press (hold_key_until).
press() {
    hold_key_until "$1" logged "$2" "$3"
}

# focused_in <picture n> <left,top,right,bottom> [none]: the nth logged picture shows the focused
# teal in that box (with "none": not there).
focused_in() {
    local picture
    picture=$(logged_pictures | sed -n "$1p")
    [ -f "$picture" ] || fail "the logged screenshot $1 is missing"
    if [ "${3:-}" = none ]; then
        ! "$colour_check" "$picture" 0,115,89 20 40 box "$2" > /dev/null
    else
        "$colour_check" "$picture" 0,115,89 20 150 box "$2" > /dev/null
    fi
}

start_program "$program"
wait_for "Engine menus: start-up road begins"
wait_for "Game state pushed: qCAutoPopPictureGs"
wait_for "Auto-pop picture Ui\\\\Splash.png shown"
wait_for "Game state pushed: qCEngagementGs"
[ "$(line_of "Game state popped: qCAutoPopPictureGs")" -lt "$(line_of "Game state pushed: qCEngagementGs")" ] ||
    fail "the engagement came before the splash left"

press space 1 "Engine menus: engaged" || fail "a key at the engagement screen did not engage"
wait_for "Engine main menu: shown"
# The main menu's rows in a 320 x 180 window: Options over 96..224 x 63..95, Quit under it at 107..135.
press Print 1 'Screenshot: .*\.png' || fail "no screenshot of the main menu"
focused_in 1 100,67,220,90 && focused_in 1 100,110,220,133 none ||
    fail "the main menu does not mark Options as the focused row (kept: $(logged_pictures | sed -n 1p))"
press Return 1 "Options: shown" || fail "Return on the main menu did not open the options"

press Print 2 'Screenshot: .*\.png' || fail "no screenshot of the options"
# The options' rows stack 19 pixels apart from y 25; the first is focused.
focused_in 2 20,27,300,42 && focused_in 2 20,47,300,61 none ||
    fail "the options do not mark their first row as the focused one (kept: $(logged_pictures | sed -n 2p))"
press Right 1 "Options: language FR" || fail "Right on the language row did not switch to FR"
press Print 3 'Screenshot: .*\.png' || fail "no second screenshot of the options"
before=$(logged_pictures | sed -n 2p)
after=$(logged_pictures | sed -n 3p)
[ -f "$before" ] && [ -f "$after" ] || fail "the logged screenshots are missing"
cmp -s "$before" "$after" && fail "the options screen looks the same in French"

for row in 1 2 3 4 5 6 7; do
    press Down 1 "Options: row $row focused" || fail "Down did not reach row $row"
done
press Return 1 "Game state pushed: qCGameOptionsInputKeyBinderGs" || fail "Return did not open the key binder"
press f 1 "Options: key binding Jump = F" || fail "F was not bound"

press Escape 1 "Options: back" || fail "Escape did not leave the options"
press Down 1 "Engine main menu: row 1 focused" || fail "Down did not reach Quit"
press Print 4 'Screenshot: .*\.png' || fail "no screenshot of the main menu on Quit"
focused_in 4 100,110,220,133 && focused_in 4 100,67,220,90 none ||
    fail "the main menu does not mark Quit as the focused row (kept: $(logged_pictures | sed -n 4p))"
press Return 1 "Engine main menu: quit" || fail "Return did not quit"
for _ in $(seq 1 300); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2> /dev/null && fail "the program did not end after Quit"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after Quit"
grep -q "Engine menus: the root closes" "$out" || fail "the engine menus' root did not close"
remove_logged_pictures
rm -f "$out"
echo "PASS"
