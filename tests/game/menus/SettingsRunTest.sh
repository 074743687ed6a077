#!/usr/bin/env bash
# The settings screen in the program, from its normal start on a 320 x 180 virtual X screen with
# private user folders: Settings from the title menu; Left on the text-language row logs the "GAM"
# slot's language FR for the next start (six Lefts from the default entry), and a PrintScreen picture then differs from the one taken
# before; on the controls page the fly row captures J; back writes the profile and, the
# language changed, shows the restart notice, which Return closes. In a new game J does not enter
# the jump state and Space still does. A second run starts with the "GAM" slot in FR. No
# error is logged. The credits scroll by and close between the settings and play. The pictures are
# kept on failure. In play the sample's tutorial text shows in the HUD, whose currencies the applied
# level refreshed. The second run's window is
# the size the saved display settings chose on the virtual screen, and their vibration switch is on.
# A third run answers the reset question of Delete with Escape, and the settings stay open.
#
#   SettingsRunTest.sh <program>
set -u

if [ -z "${Q_SETTINGS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_SETTINGS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

jumps() { grep -c "Sample player: jump state entered" "$out"; }
# press <key> <line>: holds the key until the line is logged, then lets a frame see it up.
press() {
    hold_key_until "$1" grep -q -- "$2" "$out" || fail "$1 did not lead to '$2'"
    wait_game_time 0
}
# row_is <row>: the title menu's last selected row is that one.
row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}
# select_row <key> <row>: taps the key until the title menu's selected row is that one. A held key
# repeats in the menu, and a loaded machine's tap may last long enough to move two rows: the row
# reached is what counts, not how many moves were logged.
select_row() {
    step_key_until "$1" 0 0.3 row_is "$2" || fail "$1 did not select $2"
}
# picture <n>: the n-th PrintScreen picture's path.
picture() {
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    logged_pictures | sed -n "${1}p"
}
# to_play: from New game on the title menu into play on the sample level, in slot 1 at the
# preselected difficulty.
to_play() {
    new_game_in_slot_1 0
    wait_for "Sample player: landed"
    wait_game_time 1
}

start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
select_row Down MAIN_BT_SETTINGS
press Return "Settings menu: opened (title menu), rows 11, 13, 10 and 8"
wait_game_time 0.5
english=$(picture 1)
# The row's list ends with the default entry, where a fresh profile starts: Left walks it back
# through Spanish, German, English (US), English and French (Canada) to French.
language='Settings menu: text language of the "GAM" slot'
for n in 1 2 3 4 5 6; do
    hold_key_until Left logged "$n" "$language" || fail "Left did not move the language row"
    wait_game_time 0
done
grep "$language" "$out" | tail -1 | grep -q ": FR, taken at the next start" || fail "six Lefts did not reach FR"
wait_game_time 0.5
french=$(picture 2)
[ -f "$english" ] && [ -f "$french" ] || fail "the logged pictures are missing"
cmp -s "$english" "$french" && fail "the picture did not change with the language row (kept: $english $french)"
press Next "Settings menu: page 1"
press Next "Settings menu: page 2"
press Return "Game state pushed: qCGameOptionsInputKeyBinderGs"
wait_game_time 0.3
press j "Settings menu: Player Fly bound to J"
# The notice pauses the scene behind the menu: no game time passes until it closes.
hold_key_until Escape grep -q -- "Settings menu: restart notice" "$out" || fail "Escape did not lead to the restart notice"
wait_for "Settings: profile written to "
wait_for 'Message: ".*" takes keys'
press Return "Settings menu: closed"
# Leaving applied the render switches of the profile's defaults to the game's pipeline.
grep -q "Game: render values from the settings profile (gamma factor 1.00, SSAO on, bloom on, depth of field on, vertical sync on)" "$out" ||
    fail "leaving the settings applied no render values"
# The credits scroll by and give the title menu back.
select_row Down MAIN_BT_CREDIT
press Return "Credits: shown, 4 lines"
wait_for "Credits: closed, the title menu's music starts again"
select_row Up MAIN_BT_NEW
to_play
# The sample level's tutorial controller shows its text in the first player's frame.
wait_for "HUD: tutorial shown: Walk with W A S D"
# The applied level brought the HUD's currencies up to date.
grep -q "Game: HUD refreshed for level 0: hard currency [0-9]* of [0-9]*, soft currency [0-9]*" "$out" ||
    fail "the applied level did not refresh the HUD"
# The fly row moved the fly alone: J does not jump, and the jump keeps Space.
wait_game_time 1
before=$(jumps)
hold_key_for j 0.5
wait_game_time 1
[ "$(jumps)" -eq "$before" ] || fail "J jumps after the fly row's rebinding"
hold_key_until space logged 1 "Sample player: jump state entered" || fail "Space no longer jumps after the fly row's rebinding"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $english $french)"
stop_program

# The second run reads the written profile.
start_program "$program"
wait_for 'Game: the "GAM" slot in FR from the settings profile'
# The saved display (full screen by default) opens windowed on the virtual screen, at the size the
# profile chose from the screen's own mode and work area: the window is that size, inside the screen.
grep "Game: the main window from the settings profile" "$out" | grep -q " windowed on " ||
    fail "the saved profile's window is not windowed"
chosen=$(sed -n 's/.*Game: the main window from the settings profile: \([0-9]*x[0-9]*\) .*/\1/p' "$out" | head -1)
opened=$(sed -n 's/.*Engine: main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)
[ -n "$chosen" ] && [ "$chosen" = "$opened" ] || fail "the window opened at $opened, not at the profile's $chosen"
[ "${chosen%x*}" -le 320 ] && [ "${chosen#*x}" -le 180 ] || fail "the profile's window $chosen is larger than the screen"
grep -q "Game: pad vibration on from the settings profile" "$out" || fail "the profile's vibration switch was not applied"
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
# The first run's game is in slot 1: the menu opens on Continue.
select_row Down MAIN_BT_NEW
to_play
hold_key_until space logged 1 "Sample player: jump state entered" || fail "Space does not jump in the second run"
grep -q "ERROR" "$out" && fail "errors were logged in the second run"
stop_program

# The third run: Delete asks before a page reset; the covered menu lets go of its keys, so Escape
# answers the question (no: the page keeps its values) instead of leaving the menu, and the
# menu's own Escape then leaves it.
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
select_row Down MAIN_BT_SETTINGS
press_until Return grep -q "Settings menu: opened (title menu)" "$out" || fail "Return did not open the settings"
key_up_seen
wait_game_time 0.5
press_until Delete grep -q 'Message: ".*" shown (kind 1)' "$out" || fail "Delete did not ask before a page reset"
# The question pauses the scene behind the menu: its own mark says when it answers keys.
wait_for 'Message: ".*" takes keys'
press_until Escape grep -q 'Message: ".*" answered no' "$out" || fail "Escape did not answer the reset question"
key_up_seen
wait_game_time 1
grep -q "Settings menu: back" "$out" && fail "Escape on the reset question left the settings"
press_until Escape grep -q "Settings menu: closed" "$out" || fail "Escape did not leave the settings after the question"
grep -q "ERROR" "$out" && fail "errors were logged in the third run"
stop_program
echo "passed: language and fly key changed in the settings, the language kept by the next start"
