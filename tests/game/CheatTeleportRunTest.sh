#!/usr/bin/env bash
# The cheat teleport in the program, from a copy of the sample data whose internal settings allow
# cheats: through the front door into the sample player's level, T pressed while C is held sends
# the player to what the ray through the (captured, centred) cursor hits; the same keys in the
# sample data without cheats do nothing. No error is logged.
#
#   CheatTeleportRunTest.sh <program>
set -u

if [ -z "${Q_CHEAT_TELEPORT_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CHEAT_TELEPORT_DISPLAY=1 xvfb-run -a -s "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
data=$(pwd)

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# The copy the cheats are allowed in; the sample data stays as it is.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$data/TiklinsResources" "$data/CommonResources" "$copy/" || fail "the sample data could not be copied"
printf '[Cheats]\ncheatsAllowed=1\n' > "$copy/TiklinsResources/EngineSettingsInternal.ini"

# teleport_keys <check command...>: C held, T tapped until the check succeeds.
teleport_keys() {
    local window result
    window=$(xdotool search --class LumethWndClass | head -1)
    [ -n "$window" ] || fail "the program's window is not on the display"
    xdotool windowfocus --sync "$window" || fail "the window takes no focus"
    xdotool keydown c
    press_until t "$@"
    result=$?
    xdotool keyup c
    key_up_seen
    return $result
}

# teleport_keys_once: C held, T held for a few frames.
teleport_keys_once() {
    local window
    window=$(xdotool search --class LumethWndClass | head -1)
    [ -n "$window" ] || fail "the program's window is not on the display"
    xdotool windowfocus --sync "$window" || fail "the window takes no focus"
    xdotool keydown c
    hold_key_for t 0.3
    wait_game_time 0.5
    xdotool keyup c
    key_up_seen
}

# into_play new|continue: from the start into the sample player's level, for a new game in slot 1
# or continuing the slot the first run saved.
into_play() {
    pointer_at="20 20"
    start_switches=""
    start_program "$program"
    wait_for "Game state pushed: qCEngagementGs"
    hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
    if [ "$1" = continue ]; then
        press_until Return grep -q "Game state pushed: qCTkPlayGs" "$out" || fail "Return did not continue the game"
        wait_for "Sample player: landed"
        wait_game_time 1
        return
    fi
    # As new_game_in_slot_1 does, with the pointer in the middle of the window for the last key:
    # play keeps it where it was when it captured it, over the level before the camera.
    press_until Return grep -q "Save menu: opened for a new game" "$out" || fail "Return on New game did not open the save slots"
    key_up_seen
    hold_key_until Return grep -q 'Message: .* shown (kind 1)' "$out" || fail "Return on slot 1 did not ask for confirmation"
    message_yes
    hold_key_until Return grep -q "Difficulty select: opened" "$out" || fail "yes did not open the difficulty select"
    pointer_at="160 90"
    hold_key_until Return grep -q 'Difficulty select: ".*" chosen' "$out" || fail "Return did not choose the difficulty"
    wait_for "Game state pushed: qCTkPlayGs"
    wait_for "Sample player: landed"
    wait_game_time 1
}

cd "$copy" || fail "no copy of the sample data"
into_play new
teleport_keys grep -q "Game: cheat teleport" "$out" || fail "C and T did not teleport the player"
grep -q "Game: cheat teleport of the player to (" "$out" || fail "the ray through the cursor hit nothing"
grep "ERROR" "$out" && fail "errors were logged"
stop_program

cd "$data" || fail "no sample data"
into_play continue
teleport_keys_once
grep -q "Game: cheat teleport" "$out" && fail "the keys teleported without cheats"
grep "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: the player teleported under the cursor in cheat mode only"
