#!/usr/bin/env bash
# The title menu and the settings follow the keys as the player gives them, in the program from its
# normal start on a 320 x 180 virtual X screen with private user folders. The pointer rests over the
# title menu's Settings row while the menu opens: New game stays selected, the first Down (no save:
# the Load row is passed over) selects Settings and nothing takes it back. In the settings, opened
# from the title menu, Down held for 0.3 s of game time moves one row and Page Down held as long one
# page, though the keys repeat every 0.2 s. Further program switches (such as -framedelay=0.5) come
# after the arguments.
#
#   MenuKeysRunTest.sh <program> [program switch...]
set -u

if [ -z "${Q_MENU_KEYS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_MENU_KEYS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
shift

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The rows the title menu selected, in order, one a line.
rows_selected() { sed -n 's/.*Main menu: row \([A-Z_]*\) selected.*/\1/p' "$out"; }
rows_focused() { grep -c "Settings menu: page 0 row [0-9]* focused" "$out"; }

# The pointer over the middle of the Settings row (the fourth of the rows' zone), where every key
# step leaves it.
pointer_at="160 95"
start_switches=""
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "space did not show the title menu"
wait_game_time 0.5
[ "$(rows_selected | tr '\n' ' ')" = "MAIN_BT_NEW " ] ||
    fail "the resting pointer took the selection: $(rows_selected | tr '\n' ' ')"
hold_key_until Down grep -q "Main menu: row MAIN_BT_SETTINGS selected" "$out" || fail "Down did not select the Settings row"
wait_game_time 0.5
[ "$(rows_selected | tr '\n' ' ')" = "MAIN_BT_NEW MAIN_BT_SETTINGS " ] ||
    fail "one Down did not move to Settings and stay: $(rows_selected | tr '\n' ' ')"
hold_key_until Return grep -q "Settings menu: opened (title menu)" "$out" || fail "Return did not open the settings"
wait_game_time 0.5
before=$(rows_focused)
hold_key_game Down 0.3
wait_game_time 0.5
[ "$(rows_focused)" -eq $((before + 1)) ] || fail "Down held 0.3 s moved $(($(rows_focused) - before)) rows"
hold_key_game Next 0.3
wait_game_time 0.5
grep -q "Settings menu: page 1" "$out" || fail "Page Down did not turn the page"
grep -q "Settings menu: page 2" "$out" && fail "Page Down held 0.3 s turned two pages"
grep -q "ERROR" "$out" && fail "an error was logged"
stop_program
echo "PASS"
