#!/usr/bin/env bash
# The title menu and the settings follow the keys as the player gives them, in the program from its
# normal start on a 320 x 180 virtual X screen with private user folders. The pointer rests over the
# title menu's Settings row while the menu opens: New game stays selected, the first Down (no save:
# the Load row is passed over) selects Settings and nothing takes it back. In the settings, opened
# from the title menu, Down held for 0.3 s of game time moves one row and Page Down held as long one
# page, though the keys repeat every 0.2 s. The menus own the keys while they are open: Space at the
# engagement and in the title menu, W and Down in the settings reach no game behind them, and
# nothing of play runs or is saved before New game (no player, pad walker, quest or save line).
# New game then starts behind the player with the third-person camera: its switch is logged and the
# first play picture shows the body's violet in the middle third. Further program switches (such as
# -framedelay=0.5) come after the arguments.
#
#   MenuKeysRunTest.sh <program> <body_colour_check> [program switch...]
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
colour_check=$2
shift 2
# The body's flat violet as the game pipeline shows it, and its tolerance per channel: at the
# camera's settled distance the depth of field softens it towards the ground's light greys, whose
# green stays far above the violet's.
body="255,90,255"
tolerance=80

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
# W in the settings, then back to the title menu, where Space and W are held too.
hold_key_game w 0.5
press_until Escape grep -q "Settings menu: closed" "$out" || fail "Escape did not close the settings"
wait_game_time 0.5
hold_key_game space 0.5
hold_key_game w 0.5
# The pointer off the rows from here, until the difficulty's Return.
pointer_at="20 20"
press_until Up logged 2 "Main menu: row MAIN_BT_NEW selected" || fail "Up did not select New game"
wait_game_time 1
# Play keeps the pointer where it captures it: in the middle of the window it turns no camera.
play_pointer_at="160 90"
new_game_in_slot_1 0
play=$(line_of "Game state pushed: qCTkPlayGs")
behind=$(awk -v before="$play" 'NR < before && /Sample (player|movement|quests|input|combat)|save requested|Game: slot [0-9] saved/' "$out")
[ -z "$behind" ] || fail "the game behind the menus played or saved before New game: $(echo "$behind" | head -3)"
wait_for_after "$play" "camera: switch to Sample camera"
wait_for_after "$play" "Sample player: landed"
wait_for_after "$play" "Sample camera: following the player at"
shots=()
shoot_body 1 "$colour_check" "$body" "$tolerance" 12
x=${centre% *}
awk -v x="$x" 'BEGIN { exit !(x >= 320 / 3 && x <= 2 * 320 / 3) }' || fail "the body is at x $x, outside the middle third (kept: ${shots[*]})"
[ -n "${Q_KEEP_SHOTS:-}" ] && cp "${shots[@]}" "$Q_KEEP_SHOTS/"
grep -q "ERROR" "$out" && fail "an error was logged"
stop_program
echo "PASS"
