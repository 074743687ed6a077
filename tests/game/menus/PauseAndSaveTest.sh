#!/usr/bin/env bash
# From the program's normal start into play and the pause, on a 356 x 200 virtual X screen with
# private user folders: a key at the engagement, Return on New game; in play Escape pauses the game
# on the pause page ("qCTkGamePauseGs" logged, the scene's clock standing still while it is open);
# a PrintScreen picture shows the pause page's panel colour over most of the picture; Down to the
# quit button, Return, Left to yes and Return go back to the main menu, the scene's clock going on
# from where it stopped. No error is logged. The picture is kept on failure.
#
#   PauseAndSaveTest.sh <program> <colour_check>
set -u

if [ -z "${Q_PAUSE_SAVE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PAUSE_SAVE_DISPLAY=1 xvfb-run -a -s "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
width=356
height=200
panel="140,51,153"

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# press_until <xdotool key name> <check command...>: short presses of the key, a second apart,
# until the check succeeds (twenty at most): while the pause stands the scene's clock, so no time
# mark tells when a frame has seen a key.
press_until() {
    local key=$1
    shift
    for _ in $(seq 1 20); do
        hold_key_for "$key" 0.3
        for _ in $(seq 1 10); do
            "$@" && return 0
            sleep 0.1
        done
    done
    "$@"
}

shots=()
start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
hold_key_until Return grep -q "Game state pushed: qCTkPlayGs" "$out" || fail "Return on New game did not push the play state"
wait_for "HUD shown"
wait_for "Sample player: landed"
wait_game_time 1

press_until Escape grep -q "Game state pushed: qCTkGamePauseGs" "$out" || fail "Escape did not push the pause"
wait_for 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
paused_at=$(sed -n 's/.*qCTkGamePauseGs: the game is paused on .* at scene time \([0-9.]*\) s.*/\1/p' "$out" | tail -1)
sleep 1.5
press_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(logged_pictures | sed -n 1p)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
shots+=("$shot")
box=$("$colour_check" "$shot" "$panel" 30 2000 box) || fail "no pause page in the picture (kept: $shot)"
echo "$box" | awk -v w="$width" -v h="$height" '{ exit !($6 - $4 > w / 2 && $7 - $5 > h / 2) }' ||
    fail "the pause page's panel ($box) covers less than half the picture each way (kept: $shot)"

focused() { grep -q "Pause: $1 focused" "$out"; }
press_until Down focused BT_QUIT || fail "Down did not reach the quit button"
press_until Return grep -q 'Message: .* shown (kind 1)' "$out" || fail "Return on quit did not ask for confirmation"
# The message takes keys once it has faded in; then Left moves from No to Yes.
sleep 1.5
hold_key_for Left 0.3
sleep 0.5
press_until Return grep -q "Pause: quit to the main menu confirmed" "$out" || fail "Return on Yes did not confirm"
wait_for "Game state popped: qCTkPlayGs"
went_on=$(sed -n 's/.*qCTkGamePauseGs: the game goes on from scene time \([0-9.]*\) s.*/\1/p' "$out" | tail -1)
[ -n "$paused_at" ] && [ "$paused_at" = "$went_on" ] ||
    fail "the scene's clock moved during the pause (paused at ${paused_at:-?} s, went on at ${went_on:-?} s)"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $shot)"
stop_program
rm -f "$shot"
echo "passed: paused at scene time $paused_at s and back to the main menu"
