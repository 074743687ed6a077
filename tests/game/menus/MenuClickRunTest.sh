#!/usr/bin/env bash
# The title menu's click in the program, from its normal start on a 320 x 180 virtual X screen with
# private user folders and SDL's disk audio driver: Return on the Settings row runs the row button's
# event action, which starts the bank set's 2D click (1000 Hz, 50 ms); the settings close with
# Escape and the row is validated again two seconds later. No error is logged. The settings profile
# ("qrsc settings") has the music volume at 0, so that the loading and title menu's music is not
# heard: from the profile's volumes applied on, the recording holds the two clicks and nothing else
# (the splash videos' sound tracks play before).
#
#   MenuClickRunTest.sh <program> <tone_bursts_check> <qrsc>
set -u

if [ -z "${Q_CLICK_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CLICK_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
qrsc=$3

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

recording=$q_user_root/click.pcm
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording"
clicked="Button action: event UI/Click started"

press() {
    hold_key_until "$1" grep -q -- "$2" "$out" || fail "$1 did not lead to '$2'"
    wait_game_time 0
}
row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}

"$qrsc" settings music=0 > /dev/null || fail "qrsc could not write the settings profile"
start_switches=""
start_program "$program"
wait_for "Game: sound bank set Audio"
wait_for 'FMOD audio module: vca:/MUSIQUE at volume 0.00'
# The recording from the boot loading screen's end on (frames after the volume came), half a second
# on for the sound the mixer had queued.
wait_for "Loading screen (boot): finished"
silenced=$(( $(stat -c %s "$recording") + 48000 * 8 / 2 ))
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
step_key_until Down 0 0.3 row_is MAIN_BT_SETTINGS || fail "Down did not select the Settings row"
wait_game_time 1
for n in 1 2; do
    press_until Return logged "$n" "$clicked" || fail "validate $n did not start the click"
    wait_game_time 1
    hold_key_until Escape logged "$n" "Settings menu: closed" || fail "Escape did not close the settings"
    wait_game_time 2
done
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
tail -c "+$((silenced + 1))" "$recording" > "$recording.menus"
"$check" "$recording.menus" 1000 1 0.04 0.2 0 100 || fail "the recording does not hold the two clicks alone"
echo "passed: the title menu's rows click through their button action"
