#!/usr/bin/env bash
# The second player's companion in the program, on a 356 x 200 virtual X screen with private user
# folders: a key at the engagement, New game in slot 1; in play Escape pauses the game, Down moves
# to the second player's button and Return joins a second player ("Game: player 2 joined"), for
# whom the player's controller spawns the companion beside the player ("Player: companion
# spawned"). Once the companion has appeared the second player's menu opens: its popup, then the
# presentation and the controls pages turned by Return (two pictures that differ), then it closes.
# The same button once more lets the second player go and the companion with them
# ("Game: player 2 quit", "Player: companion despawned"), the lines in that order. No error is
# logged.
#
#   PlayerCompanionTest.sh <program>
set -u

if [ -z "${Q_PLAYER_COMPANION_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_COMPANION_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# picture <n>: the n-th screenshot, taken now: the key held (at most a minute) until it is logged.
# The pictures are of the second player's menu, which pauses the game: no time mark tells when a
# frame has seen the key go up, and hold_key_until would wait ten seconds of the clock for one.
# None is needed: the menu's next page, logged after a later key, comes from a frame that saw it
# up, before the next picture's press.
picture() {
    local window start=$SECONDS
    window=$(xdotool search --class LumethWndClass | head -1)
    [ -n "$window" ] || fail "the program's window is not on the display"
    xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" $pointer_at || fail "the window takes no focus"
    xdotool keydown Print
    until logged "$1" 'Screenshot: .*\.png' || [ $((SECONDS - start)) -ge 60 ]; do
        sleep 0.1
    done
    xdotool keyup Print
    logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    logged_pictures | sed -n "${1}p"
}

# toggle_player_2 <n>: the n-th time through the pause to the second player's button and Return.
toggle_player_2() {
    press_until Escape logged "$1" "Game state pushed: qCTkGamePauseGs" || fail "Escape did not push the pause ($1)"
    wait_for 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
    sleep 1
    pause_down_to BT_2P "$1" || fail "Down did not reach the second player's button ($1)"
    # The README's count: from Resume, Down twice (Outfits, then Player 2 join; Change Tiklin is
    # skipped while the level's main quest runs).
    if [ "$1" = 1 ]; then
        [ "$(grep -o 'Pause: BT_[A-Z0-9_]* focused' "$out" | tr '\n' ' ')" = "Pause: BT_SKINS focused Pause: BT_2P focused " ] ||
            fail "the pause page's Down did not go Outfits, then Player 2 join"
    fi
    press_until Return logged "$1" "Pause: BT_2P pressed" || fail "Return did not press the second player's button ($1)"
    for _ in $(seq 1 100); do
        logged "$1" "Game state popped: qCTkGamePauseGs" && break
        sleep 0.1
    done
}

start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 1
wait_for "HUD shown"
wait_for "Sample player: landed"
wait_game_time 1
toggle_player_2 1
wait_for "Game: player 2 joined"
wait_for "Player: companion spawned"
# The second player's menu once the companion has appeared: its popup for the companion's 3 s of
# game time, then the presentation (the game paused) and the controls, each Return a page on.
wait_for "Player 2 menu: open for 3.0 s on page 0, 8 control rows"
wait_for "Player 2 menu: page 1"
sleep 1
presentation=$(picture 1)
press_until Return logged 1 "Player 2 menu: page 2" || fail "Return did not turn to the controls page"
sleep 1
controls=$(picture 2)
press_until Return logged 1 "Player 2 menu: closed" || fail "Return on the controls page did not close the menu"
[ -f "$presentation" ] && [ -f "$controls" ] || fail "the logged pictures are missing"
cmp -s "$presentation" "$controls" && fail "the two pages looked the same (kept: $presentation $controls)"
wait_game_time 1
toggle_player_2 2
wait_for "Game: player 2 quit"
wait_for "Player: companion despawned"
joined=$(line_of "Game: player 2 joined")
spawned=$(line_of "Player: companion spawned")
quit=$(line_of "Game: player 2 quit")
despawned=$(line_of "Player: companion despawned")
[ "$joined" -lt "$spawned" ] && [ "$spawned" -lt "$quit" ] && [ "$quit" -lt "$despawned" ] ||
    fail "the lines came out of order: joined $joined, spawned $spawned, quit $quit, despawned $despawned"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
rm -f "$out"
echo "passed"
