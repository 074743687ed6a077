#!/usr/bin/env bash
# The game's front door in the program, from its normal start on a 320 x 180 virtual X screen: the
# log shows the four splash videos in order, the boot loading screen (drawn from inside the root
# level's load, its gauge and icon moving), the engagement screen and then the main menu, whose
# prompts follow the keyboard in use; a key passes the engagement, Down moves the selection
# from New game past the disabled Load row to Settings, and PrintScreen pictures show the selected marker's
# colour beside one row only, a row lower once Down has selected Credits. Down to Quit, Return,
# Left to the yes button and Return end the program with exit code 0; the question stands over
# the menus' dimmed backdrop. The PNG is kept on failure.
#
#   FrontDoorRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_FRONT_DOOR_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_FRONT_DOOR_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The main menu's selected marker (tools/qrsc/MkMenus.cpp).
marker_colour="0,204,255"

start_switches=""
start_program "$program"
wait_for "Root: front door at engagement allowed"
wait_for "Game state pushed: qCEngagementGs"

order=""
for video in Farrowgate Halvard Lumeth Aubrel; do
    order="$order $(line_of "Video: Videos.$video.ogv shown")"
done
read -r farrowgate halvard lumeth aubrel <<< "$order"
[ -n "${aubrel:-}" ] && [ "$farrowgate" -lt "$halvard" ] && [ "$halvard" -lt "$lumeth" ] && [ "$lumeth" -lt "$aubrel" ] ||
    fail "the splash videos did not play in the order Farrowgate, Halvard, Lumeth, Aubrel"
boot=$(line_of "Loading screen (boot): load starts")
engagement=$(line_of "Game state pushed: qCEngagementGs")
[ -n "$boot" ] && [ "$aubrel" -lt "$boot" ] && [ "$boot" -lt "$engagement" ] ||
    fail "the boot loading screen did not run between the last video and the engagement"
grep -q 'Music: "MAINMENU" music_sequence = 0' "$out" || fail "music_sequence was not set to 0 for the boot load"
# The root level's load reported its progress: the boot screen was drawn from inside it and its icon
# stepped. Draws come at most every 50 ms of the load, so a load that ends within one interval of the
# first draw (a busy machine can make its steps that short against the first draw) is drawn once,
# at the progress of that step: the gauge must have moved only when the screen was drawn again.
read -r drawn gauge icon <<< "$(sed -n 's/.*Loading screen (boot): finished, drawn \([0-9]*\) times during the load, gauge at \([0-9.]*\), icon frame \([0-9]*\).*/\1 \2 \3/p' "$out" | head -1)"
[ "${drawn:-0}" -ge 1 ] && [ "${icon:-0}" -ge 1 ] && { [ "${drawn:-0}" -lt 2 ] || [ "${gauge:-0.00}" != "0.00" ]; } ||
    fail "the boot loading screen was not drawn during the root level's load (drawn ${drawn:-?}, gauge ${gauge:-?}, icon ${icon:-?})"
grep -q "Loading screen (boot): drawn into the main window" "$out" ||
    fail "the boot loading screen did not draw itself into the main window during the load"

hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
data=$(line_of "Loading screen (data): load starts")
menu=$(line_of "Game state pushed: qCTkMainMenuGs")
[ -n "$data" ] && [ -n "$menu" ] && [ "$engagement" -lt "$data" ] && [ "$data" -lt "$menu" ] ||
    fail "the data loading screen did not run between the engagement and the main menu"
grep -q "Root: player data: no save yet" "$out" || fail "the player's data were not loaded"
# The data load ends once every read came back: the settings profile is applied before the menu.
applied=$(line_of "Root: the settings profile applied")
[ -n "$applied" ] && [ "$data" -lt "$applied" ] && [ "$applied" -lt "$menu" ] ||
    fail "the settings profile was not applied between the data load and the main menu"
grep -q 'Music: "MAINMENU" music_sequence = 1' "$out" || fail "music_sequence was not set to 1 in the main menu"
grep -q "Main menu: row MAIN_BT_NEW selected" "$out" || fail "New game was not selected without a save"
grep -q "Root: keyboard prompts" "$out" || fail "the prompts did not switch to the keyboard's with the keyboard in use"

selected() { grep -q "Main menu: row $1 selected" "$out"; }
# down_to <row>: taps Down until the row is selected (a held key repeats in the menu), then waits
# until a frame saw the key up, so that the next press is a new one however long a frame takes, and
# until the selected row's bounce (0.3 s of game time, its marker scaled up to 1.15) is over, so that
# a picture taken next shows the marker at rest however late the shell follows the game.
down_to() {
    press_until Down selected "$1" || return 1
    wait_game_time 0.5
}
# Without a save the Load row is greyed and disabled: Down passes over it.
down_to MAIN_BT_SETTINGS || fail "Down did not select the Settings row"
selected MAIN_BT_LOAD && fail "the disabled Load row was selected"

# marker_box <n>: the n-th screenshot's marker rows "top bottom"; fails when the marker is missing or
# taller than one row (a tenth of the picture).
marker_box() {
    local shot result top bottom height
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(logged_pictures | sed -n "${1}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    shots+=("$shot")
    height=$(sed -n 's/.*Screenshot: .*\.png ([0-9]*x\([0-9]*\)).*/\1/p' "$out" | sed -n "${1}p")
    result=$("$check" "$shot" "$marker_colour" 12 4 box) || fail "the selected marker is not in picture $1 (kept: ${shots[*]})"
    read -r _ _ _ _ top _ bottom <<< "$result"
    [ $((bottom - top)) -le $((height / 10)) ] || fail "the marker in picture $1 spans more than one row (kept: ${shots[*]})"
    echo "$top $bottom"
}
shots=()
read -r top1 bottom1 <<< "$(marker_box 1)"
down_to MAIN_BT_CREDIT || fail "Down did not select the Credits row"
read -r top2 bottom2 <<< "$(marker_box 2)"
# The marker went down with the selection, by about one row.
step=$((top2 - top1))
[ "$step" -ge 8 ] && [ "$step" -le 40 ] && [ $((bottom2 - bottom1)) -eq "$step" ] ||
    fail "the marker did not move one row down with the selection ($top1-$bottom1, then $top2-$bottom2; kept: ${shots[*]})"
down_to MAIN_BT_QUIT || fail "Down did not select the Quit row"
press_until Return grep -q 'Message: .* shown (kind 1)' "$out" || fail "Return on Quit did not ask for confirmation"
grep -q "Message: gameplay and cutscene-skip actions off" "$out" ||
    fail "the quit confirmation did not turn the gameplay and cutscene-skip actions off"
# The title menu's window goes as the question covers it; the question stands over the menus'
# backdrop (20, 26, 41) dimmed by its black layer (to 8, 10, 16) around its box, not over black.
wait_for '" takes keys'
hold_key_until Print logged 3 'Screenshot: .*\.png' || fail "no screenshot of the quit question"
shot=$(logged_pictures | sed -n 3p)
shots+=("$shot")
read -r shot_w shot_h <<< "$(sed -n 's/.*Screenshot: .*\.png (\([0-9]*\)x\([0-9]*\)).*/\1 \2/p' "$out" | sed -n 3p)"
"$check" "$shot" 8,10,16 4 $((shot_w * shot_h / 3)) > /dev/null ||
    fail "the quit question does not stand over the dimmed menus' backdrop (kept: ${shots[*]})"
message_yes
hold_key_until Return grep -q "Main menu: quit confirmed" "$out" || fail "Return on Yes did not confirm the quit"
rc=0
for _ in $(seq 1 300); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2> /dev/null && fail "the program did not end after the quit"
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "the program ended with exit code $rc after the quit"
grep -q "Root: the main menu closed; the game ends" "$out" || fail "the root did not close with the main menu"
echo "passed: front door to the main menu and out ($(grep -c 'Main menu: row' "$out") row selections; the boot screen drawn $drawn times in the load, gauge $gauge, icon frame $icon)"
rm -f "$out" "${shots[@]}"
