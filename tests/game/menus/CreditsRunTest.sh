#!/usr/bin/env bash
# The credits in the program, opened from the title menu at its normal start on a 640 x 360
# virtual X screen: they open with their four lines, close no sooner than four seconds of game time
# later (the game times the log marks around their lines), and PrintScreen pictures taken a second
# and three seconds of game time in (the program stopped there, run in slices) show the credits'
# text lower on the screen in the first than in the second: the column rises from below the bottom
# edge. They close by themselves once it has passed and give the title menu back. The pictures are
# kept on failure.
#
#   CreditsRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_CREDITS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CREDITS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 640x360x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The credits' text is white on their dark background (tools/qrsc/MkSettingsMenu.cpp), centred:
# the middle half of the columns holds it and none of the FPS counter and version texts.
text_colour="255,255,255"
text_columns="160,0,480,359"

row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}
# text_box: the next PrintScreen picture, taken with the program stopped (stepped_picture); sets
# rows to its text's "top bottom" rows, or "none" when no text shows.
text_box() {
    local result top bottom
    stepped_picture
    rows=none
    if result=$("$check" "$shot" "$text_colour" 40 20 box "$text_columns"); then
        read -r _ _ _ _ top _ bottom <<< "$result"
        rows="$top $bottom"
    fi
}
closed() { grep -q "Credits: closed" "$out"; }

start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
wait_game_time 0
step_key_until Down 0 0.3 row_is MAIN_BT_CREDIT || fail "Down did not select the Credits row"
# Return held with the program in slices: it stands a frame or two after the credits showed, and
# runs on only in slices, however long the shell lags behind a loaded machine's game.
pictures=0
shots=()
focus_window
program_stopped
xdotool keydown Return
run_stepped_until grep -q "Credits: shown, 4 lines" "$out"
xdotool keyup Return
grep -q "Credits: shown, 4 lines" "$out" || fail "Return on Credits did not show the four lines"
# The game times are the marks round the credits' lines: the first after their showing (a frame
# later at most) is where their seconds start.
shown=$(line_of "Credits: shown")
run_stepped_until mark_after_line "$shown" > /dev/null || fail "no time mark came after the credits showed"
start=$(mark_after_line "$shown")
# The window fades in before the column moves. Each picture is taken a frame or two past its time.
run_stepped_until game_time_reached "$(awk -v t="$start" 'BEGIN { print t + 1 }')" || fail "the game did not run a second in two minutes"
text_box
read -r top1 bottom1 <<< "$rows"
run_stepped_until game_time_reached "$(awk -v t="$start" 'BEGIN { print t + 3 }')" || fail "the game did not run three seconds in two minutes"
text_box
read -r top2 bottom2 <<< "$rows"
program_running
[ "$top1" != none ] && [ "$top2" != none ] || fail "no credits text on the screen (rows $top1, $top2; kept: ${shots[*]})"
# The text moved up by tens of pixels: 50 a second.
[ $((top1 - top2)) -ge 40 ] && [ $((bottom1 - bottom2)) -ge 40 ] ||
    fail "the credits text did not move up ($top1-$bottom1, then $top2-$bottom2; kept: ${shots[*]})"
# They close by themselves (within two minutes of the clock) and the title menu is back, four
# seconds of game time after they showed at the soonest: the last mark before their closing line
# came before it.
for _ in $(seq 1 1200); do
    closed && break
    kill -0 "$pid" 2> /dev/null || break
    nap 0.1
done
closed || fail "the credits did not close by themselves (kept: ${shots[*]})"
ended=$(mark_before_line "$(line_of "Credits: closed")")
took=$(awk -v a="$start" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
awk -v a="$start" -v b="$ended" 'BEGIN { exit !(b - a >= 4 - 0.0005) }' ||
    fail "the credits closed within four seconds ($took s of game time; kept: ${shots[*]})"
echo "passed: the credits text rose from rows $top1-$bottom1 to $top2-$bottom2 in two seconds; they closed after $took s of game time"
stop_program
