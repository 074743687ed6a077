#!/usr/bin/env bash
# The shop in the program, from its normal start (-withmenus keeps the front door beside the shop
# sample level of -withlevel=) on a 320 x 180 virtual X screen with private user folders: a new
# game from the title menu; in play the sample offers the sprint and upgrade 0 and opens the shop,
# the focused sprint showing its name and text.
# Return on the focused sprint asks for a confirmation, Left and Return answer yes: the sprint is
# bought; Return on it again is refused. Escape fades the shop out, which asks for the "Exit Shop"
# save (the now-saving indicator shows with its save label), and the play picture then differs
# from the shop's; five seconds of play later the shop has not opened again. No error is logged. The pictures are kept on failure.
#
#   ShopRunTest.sh <program>
set -u

if [ -z "${Q_SHOP_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_SHOP_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

press() {
    hold_key_until "$1" grep -q -- "$2" "$out" || fail "$1 did not lead to '$2'"
}
# picture <n>: the n-th screenshot, taken now: the key held (at most a minute) until it is logged.
# The first is of the shop, which pauses the game: no time mark tells when a frame has seen the key
# go up, and hold_key_until would wait ten seconds of the clock for one. None is needed: the next
# key's line comes from a frame that saw it up, and the second picture is the last key.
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

start_switches=""
start_program "$program" "-withlevel=Levels\\Game\\Sample_Shop.level.ot" -withmenus
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
new_game_in_slot_1 0
wait_for "HUD shown"
wait_for "Shop: opened with 2 items"
# The focused sprint shows its name and description from the sample's upgrade descriptions.
wait_for 'Shop: upgrade 9 shows "Sprint I": Hold the run key to sprint for a while.'
grep -q "<local sentence" "$out" && fail "the shop showed a placeholder text"
# Its backdrop is the menus' background picker's, logged as the shop enters.
grep -B8 "Shop: opened with 2 items" "$out" | grep -q "Menus: background of" || fail "the shop showed no backdrop"
# The shop pauses the scene: game time stands, so the waits below are the clock's (each key let go
# waits ten seconds for a frame mark that does not come).
sleep 1
shop=$(picture 1)
asked=$(wc -l < "$out")
press Return "Shop: upgrade 9 asks for a confirmation"
message_yes "$asked"
press Return "Shop: upgrade 9 bought"
sleep 1.5
press Return "Shop: upgrade 9 refused (already acquired)"
press Escape "Shop: closed"
# Play again.
play=$(picture 2)
[ -f "$play" ] && [ -f "$shop" ] || fail "the logged pictures are missing"
cmp -s "$play" "$shop" && fail "the shop's screen did not show (kept: $play $shop)"
grep -q 'Game: save requested, reason "Exit Shop"' "$out" || fail "leaving the shop asked for no save"
# The save shows the now-saving indicator with its save label.
wait_for "Now saving: shown for a save of the Slot"
# The sample offers once: five seconds of play after leaving, the shop has not come back by itself
# (a shop that does stops game time: the wait ends on its second opening).
reopened() { [ "$(grep -c "Shop: opened with" "$out")" -gt 1 ]; }
until_play=$(game_time_after 5)
waited=$SECONDS
until game_time_reached "$until_play" || reopened; do
    [ $((SECONDS - waited)) -lt 120 ] || fail "the game did not run five seconds after the shop closed"
    sleep 0.1
done
[ "$(grep -c "Shop: opened with" "$out")" = 1 ] || fail "the shop reopened by itself after it was left"
[ "$(grep -c "Sample shop: upgrades 9 and 0 offered" "$out")" = 1 ] || fail "the sample offered its upgrades again"
grep -q "ERROR" "$out" && fail "errors were logged (kept: $play $shop)"
[ -n "${Q_KEEP_PICTURES:-}" ] && cp "$shop" "$Q_KEEP_PICTURES"
stop_program
echo "passed: the shop opened in play, sold the sprint once and asked for a save on leaving"
