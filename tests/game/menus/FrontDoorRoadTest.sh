#!/usr/bin/env bash
# The road a player takes from the program's normal start, never skipping the menus, each step
# checked on a PrintScreen picture, with private user folders.
# - At 320 x 240 and 1280 x 720 (short runs, up to the title menu): the game UI area is laid out on
#   the window (letterboxed to 16:9); the boot and data loading screens, drawn before and after the
#   UI took the window's size, are laid out on the window; the engagement screen's pictures (the
#   program's own, at named game times) show its logo and its blinking "Press any key" centred; the
#   log shows no 3D frame drawn on the front door; the title menu's backdrop fills exactly the area
#   and its selected row is centred; the version text below the area keeps off the window's rim; a
#   second Return tapped before the save slots showed is no press for them.
# - At 640 x 480, the same and then the whole road: New game, slot 1, yes, the difficulty, play (no 3D
#   frame drawn before it, the level's loading screen over the HUD play shows at once, and no 3D frame
#   under it until the level is applied); the
#   walkway's checkpoint saves the game; Escape shows the pause page with one focus bar, still one
#   after Down; the quit dialog shows its focus on Yes alone; quit to the title menu; Continue puts the player back at the checkpoint.
# - At a low frame rate ("-framedelay=0.5", about two frames a second), 320 x 240: one Down tap
#   moves the title menu by one row, six taps (Down and Up in turn) give six moves, and three quick
#   taps of one key (several in one frame) move it three rows, over the greyed Load row and round
#   from Quit to New game; one Right tap moves the save slots from slot 1 to slot 2, whose
#   confirmation answers yes to Left and Return.
# (The screenshot key passes the engagement as any key does: the title menu is the first picture.)
# The pictures are kept on failure.
#
#   FrontDoorRoadTest.sh <program> <body_colour_check> <colour_runs_check>
set -u

program=$1
colour_check=$2
runs_check=$3

if [ -z "${Q_ROAD_SIZE:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    for size in 320x240 1280x720 640x480 slow; do
        screen=$size
        [ "$size" = slow ] && screen=320x240
        env -u SDL_VIDEODRIVER Q_ROAD_SIZE=$size bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 ${screen}x24 -nolisten tcp" \
            bash "$0" "$@" || exit $?
    done
    echo "passed"
    exit 0
fi

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The sample UI's colours (tools/qrsc/MkMenus.cpp, MkPauseMenus.cpp): the menus' backdrop, the
# title menu's selected row, the pause rows' focus bar and a dialog's focused button.
backdrop="20,26,41"
row="64,77,115"
focus_bar="128,97,0"
focused_button="0,115,89"

shots=()
start_switches=""
if [ "$Q_ROAD_SIZE" = slow ]; then
    width=320
    height=240
else
    width=${Q_ROAD_SIZE%x*}
    height=${Q_ROAD_SIZE#*x}
fi
# The 16:9 area: as wide as the window, letterboxed when the window is taller.
area_height=$(awk -v w="$width" -v h="$height" 'BEGIN { m = w / (16 / 9); if (m > h) m = h; f = m - int(m); print (f > 0.5) ? int(m) + 1 : int(m) }')
area_top=$(awk -v h="$height" -v m="$area_height" 'BEGIN { t = (h - m) / 2; print (t == int(t)) ? t : int(t) + 1 }')
area_bottom=$((area_top + area_height - 1))

# finish: stops the program (its pictures go; Q_ROAD_KEEP names a folder that keeps a copy).
finish() {
    [ -n "${Q_ROAD_KEEP:-}" ] && [ "${#shots[@]}" -gt 0 ] && cp "${shots[@]}" "$Q_ROAD_KEEP"/
    stop_program
}

# The program's own pictures of the engagement screen, taken before the first PrintScreen one.
engagement_shots=0

# shoot <n> <what>: the n-th PrintScreen picture, added to shots; sets shot.
shoot() {
    local n=$((engagement_shots + $1))
    press_until Print logged "$n" 'Screenshot: .*\.png' || fail "no screenshot of $2 logged after the screenshot key"
    shot=$(logged_pictures | sed -n "${n}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot of $2 is missing"
    shots+=("$shot")
}

# fills_area <what>: the picture's backdrop reaches from the area's top row to its bottom row and
# across the whole width, and not into the bands.
fills_area() {
    local box
    box=$("$colour_check" "$shot" "$backdrop" 6 1000 box) || fail "no backdrop in the picture of $1 (kept: ${shots[*]})"
    echo "$box" | awk -v w="$width" -v t="$area_top" -v b="$area_bottom" '{ exit !($4 == 0 && $6 == w - 1 && $5 == t && $7 == b) }' ||
        fail "the backdrop of $1 ($box) is not the area 0,$area_top to $((width - 1)),$area_bottom (kept: ${shots[*]})"
}

# The engagement screen's pictures: seven at game times half a second apart (the game time starts
# with the root level's load, before the engagement, which waits for a key), so that one falls where
# the blinking prompt is near full strength.
engagement_times=2,2.5,3,3.5,4,4.5,5
slow_switch=""
if [ "$Q_ROAD_SIZE" = slow ]; then
    slow_switch="-framedelay=0.5"
else
    slow_switch="-screenshotat=$engagement_times"
    engagement_shots=7
fi
# The whole road's picture of play's first frame: the program's own, of the frame that logs the
# HUD's show (the loading screen starts its load on a clock of its own, a frame later on a loaded
# machine, before a key's picture would come).
hud_picture=""
[ "$Q_ROAD_SIZE" = 640x480 ] && hud_picture="-screenshoton=HUD shown"
# Q_ROAD_SWITCHES: more switches for a run by hand (a road at two frames a second: -framedelay=0.5).
start_program "$program" $slow_switch ${hud_picture:+"$hud_picture"} ${Q_ROAD_SWITCHES:-}
[ "$Q_ROAD_SIZE" = slow ] || [[ "$(grep "main window open" "$out")" == *"(${width}x$height)"* ]] ||
    fail "the main window is not ${width}x$height"
wait_for "Game state pushed: qCEngagementGs"
# The boot loading screen, drawn before the UI took the window's size, was laid out on the window.
wait_for "Loading screen (boot): its window is ${width}x$height"

# white_text_box <region l,t,r,b>: the box of the picture's white text in the region; false when
# there is too little of it.
white_text_box() { "$colour_check" "$shot" 255,255,255 40 20 box "$1"; }
# centred <box> <what>: the box's centre lies on the window's middle column, a fiftieth of the
# width or three pixels off at most.
centred() {
    echo "$1" | awk -v w="$width" '{ c = ($4 + $6) / 2; d = w / 50; if (d < 3) d = 3; exit !(c >= w / 2 - d && c <= w / 2 + d) }' ||
        fail "$2 ($1) is not centred on the window (kept: ${shots[*]})"
}

if [ "$Q_ROAD_SIZE" != slow ]; then
    # The engagement screen, before any key: the logo in the area's upper half, and "Press any key"
    # (it blinks) in one picture at least, in its lower part, both centred; no 3D frame was drawn.
    # (The engine's frame counter sits in the window's top rows, its version in the bottom ones.)
    upper="0,$((area_top + area_height / 10)),$((width - 1)),$((area_top + area_height / 2))"
    lower="0,$((area_top + area_height / 2)),$((width - 1)),$((area_top + area_height * 17 / 20))"
    prompted=""
    for i in 1 2 3 4 5 6 7; do
        take_timed_shot "$i"
        shots+=("$shot")
        box=$(white_text_box "$upper") || fail "picture $i of the engagement shows no logo (kept: ${shots[*]})"
        centred "$box" "the engagement's logo in picture $i"
        if box=$(white_text_box "$lower"); then
            centred "$box" "the engagement's prompt in picture $i"
            prompted=1
        fi
    done
    [ -n "$prompted" ] || fail "no picture of the engagement shows \"Press any key\" (kept: ${shots[*]})"
    # Each picture shows the engagement: it was taken once the engagement was pushed.
    [ "$(line_of 'Screenshot: ')" -gt "$(line_of 'Game state pushed: qCEngagementGs')" ] ||
        fail "the first engagement picture was taken before the engagement showed (kept: ${shots[*]})"
fi
# Any key passes the engagement, the screenshot key too: the title menu is the first picture.
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
grep -q "Loading screen (data): its window is ${width}x$height" "$out" ||
    fail "the data loading screen was not laid out on the window"
# Nothing of the 3D scene shows before play: the first frames of the front door draw no scene, and
# from then on every frame until the title menu is left out (no scene, or an opaque screen over it).
[ "$(grep -m1 "Render: the 3D frame" "$out")" = "INFO     Render: the 3D frame is not drawn while the game shows no scene in the view" ] ||
    fail "the front door's first frames drew the 3D scene ($(grep -m1 "Render: the 3D frame" "$out"))"
grep -q "Render: the 3D frame is drawn" "$out" && fail "a 3D frame was drawn on the front door before play"

if [ "$Q_ROAD_SIZE" = slow ]; then
    # moves: how many times the title menu moved its selection.
    moves() { grep -c "Main menu: row .* selected" "$out"; }
    wait_game_time 1
    before=$(moves)
    hold_key_for Down 0.1
    wait_game_time 2
    [ "$(moves)" -eq $((before + 1)) ] || fail "one Down tap moved the title menu $(($(moves) - before)) rows"
    before=$(moves)
    for key in Down Up Down Up Down Up; do
        hold_key_for "$key" 0.1
        # A tap apart from the next by more than two frames: each is a press of its own.
        wait_game_time 1.2
    done
    wait_game_time 1
    [ "$(moves)" -eq $((before + 6)) ] || fail "six taps moved the title menu $(($(moves) - before)) times"
    # Three taps of one key within about a frame are three presses. Without a save Continue and Load
    # are greyed and passed over: from Settings down to Quit and round to New game, down again to
    # Quit, and up to New game.
    before=$(moves)
    for key in Down Down Up; do
        focus_window
        xdotool key --delay 80 "$key" "$key" "$key"
        wait_game_time 4
    done
    quick=$(grep "Main menu: row .* selected" "$out" | tail -n +$((before + 1)) | sed 's/.*row \(.*\) selected/\1/' | tr '\n' ' ')
    [ "$quick" = "MAIN_BT_CREDIT MAIN_BT_QUIT MAIN_BT_NEW MAIN_BT_SETTINGS MAIN_BT_CREDIT MAIN_BT_QUIT MAIN_BT_CREDIT MAIN_BT_SETTINGS MAIN_BT_NEW " ] ||
        fail "nine quick taps did not move the title menu row by row (they selected: $quick)"
    # The save slots: one Right tap moves from slot 1 to slot 2, no further. (The taps ended on New
    # game.)
    # Tapped as a player taps a slow menu: again when nothing seems to happen (press_until).
    press_until Return grep -q "Save menu: opened for a new game" "$out" || fail "Return on New game did not open the save slots"
    wait_game_time 1
    hold_key_for Right 0.1
    wait_game_time 2
    slots=$(grep "Save menu: slot . selected" "$out" | tr '\n' ' ')
    [ "$(grep "Save menu: slot . selected" "$out" | tail -1)" = "INFO     Save menu: slot 2 selected" ] &&
        [ "$(grep -c "Save menu: slot . selected" "$out")" -eq 2 ] ||
        fail "one Right tap did not move the save slots from 1 to 2 ($slots)"
    # The slot's Return asks to confirm, and the confirmation waits for its own answer: Left and
    # Return say yes and open the difficulty select.
    key_up_seen
    hold_key_until Return grep -q 'Message: .* shown (kind 1)' "$out" || fail "Return on slot 2 did not ask for confirmation"
    message_yes
    hold_key_until Return grep -q "Difficulty select: opened" "$out" || fail "yes did not open the difficulty select"
    grep -q "Message: .* answered no" "$out" && fail "the slot's confirmation answered no by itself"
    grep -q "ERROR" "$out" && fail "errors were logged"
    finish
    exit 0
fi

wait_game_time 1
shoot 1 "the title menu"
fills_area "the title menu"
box=$("$colour_check" "$shot" "$row" 6 500 box) || fail "no selected row in the title menu (kept: ${shots[*]})"
echo "$box" | awk -v w="$width" '{ c = ($4 + $6) / 2; exit !(c >= w / 2 - 2 && c <= w / 2 + 2) }' ||
    fail "the title menu's selected row ($box) is not centred on the window (kept: ${shots[*]})"
# The engine's version text stands off the window's rim: in a band below the area (a window taller
# than 16:9) its white keeps 8 pixels from the right and the bottom edges.
if [ $((height - 1 - area_bottom)) -ge 24 ]; then
    box=$(white_text_box "$((width / 2)),$((area_bottom + 1)),$((width - 1)),$((height - 1))") ||
        fail "no version text in the band below the title menu (kept: ${shots[*]})"
    echo "$box" | awk -v w="$width" -v h="$height" '{ exit !($6 <= w - 9 && $7 <= h - 9) }' ||
        fail "the version text ($box) touches the window's edges (kept: ${shots[*]})"
fi

if [ "$Q_ROAD_SIZE" = 320x240 ] || [ "$Q_ROAD_SIZE" = 1280x720 ]; then
    # Two taps of Return made before the save slots were drawn (both down and up while the program
    # stands): the first opens the slots, the second is no press for them, which ask nothing.
    focus_window
    program_stopped
    xdotool key --delay 30 Return Return
    program_running
    wait_for "Save menu: opened for a new game"
    wait_game_time 1
    grep -q "Message: .* shown" "$out" && fail "a tap made before the save slots showed was a press on a slot"
    grep -q "ERROR" "$out" && fail "errors were logged (kept: ${shots[*]})"
    finish
    exit 0
fi

# Play shows its HUD while the scene's loading screen covers the start: the program's picture of the
# frame that shows the HUD (the difficulty's Return tapped while the program stands) shows the
# loading backdrop over the area and none of the HUD heart's red. The loading screen starts the
# level's load on a clock of its own once it has been up for its fade and a tenth of a second: a
# machine that spends longer on play's first frame starts the load in that frame, and the picture
# is then the load's first drawing of the screen; either comes before the load has finished.
new_game_in_slot_1 0 stopped
program_running
take_timed_shot $((engagement_shots + 2))
shots+=("$shot")
grep -q 'Screenshot: asked for by the line "HUD shown"' "$out" || fail "the HUD's show asked for no picture"
pictured=$(grep -n 'Screenshot: .*\.png' "$out" | sed -n "$((engagement_shots + 2))p" | cut -d: -f1)
started=$(line_of "Loading screen (level): load starts")
finished=$(line_of "Loading screen (level): finished")
[ "$pictured" -gt "$(line_of "HUD shown")" ] && { [ -z "$finished" ] || [ "$pictured" -lt "$finished" ]; } ||
    fail "the loading screen's picture was not taken between the HUD's show and the end of the level's load (kept: ${shots[*]})"
if [ -z "$started" ] || [ "$pictured" -lt "$started" ]; then
    echo "the picture of the HUD's frame came before the level's load started"
else
    echo "the level's load started in the HUD's frame: the picture is of the load's own screen"
fi
fills_area "the level's loading screen"
"$colour_check" "$shot" 230,30,50 40 20 > /dev/null && fail "the HUD's heart shows over the level's loading screen (kept: ${shots[*]})"
drawn=$(line_of "Render: the 3D frame is drawn")
[ -z "$drawn" ] || [ "$drawn" -gt "$(line_of "Game state pushed: qCTkPlayGs")" ] ||
    fail "a 3D frame was drawn in the menus before play"
wait_for "HUD shown"
# The loading screen comes up over black, not over a scene's first frame (whose shaders would be
# built for a picture nobody sees): the first 3D frame of play is the level's, once its set is applied.
wait_for "Game: level set of level 0 applied"
wait_for_after "$(line_of "Game: level set of level 0 applied")" "Render: the 3D frame is drawn again"
# A frame rendered while the screen comes up logs that it stays undrawn; a load that draws only the
# screen until the set is applied logs nothing before the level's frame.
pushed=$(line_of "Game state pushed: qCTkPlayGs")
applied=$(line_of "Game: level set of level 0 applied")
first3d=$(awk -v after="$pushed" 'NR > after && index($0, "Render: the 3D frame") { print NR; exit }' "$out")
[ "$(first_after "$pushed" "Render: the 3D frame")" = \
    "INFO     Render: the 3D frame stays undrawn while a loading screen comes up over the covered view" ] ||
    [ "$first3d" -gt "$applied" ] ||
    fail "play's first 3D frame came before its loading screen ($(first_after "$pushed" "Render: the 3D frame"))"
[ "$(line_of "Render: the 3D frame is drawn")" -gt "$(line_of "Game: level set of level 0 applied")" ] ||
    fail "a 3D frame was drawn under the loading screen before the level was applied"
wait_for "Sample player: landed"
# As in tests/game/menus/PauseAndSaveTest.sh: once the start's saves are done, for 20 s of game time
# no checkpoint asks for a save; then the walkway's checkpoint saves slot 1.
wait_for "Game: slot 1 saved at level 0"
wait_for "Sample combat: the zone was cleansed"
wait_game_time 20
hold_key_until w logged 1 "Game: slot 1 saved at level 0, checkpoint 'SamplePlayerWalkway'" ||
    fail "walking through the walkway's checkpoint saved no game"
wait_for "Saves: slot 1 written to"
wait_game_time 1

press_until Escape grep -q "Game state pushed: qCTkGamePauseGs" "$out" || fail "Escape did not push the pause"
wait_for 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
# bar_at_rest: waits until the pause page logged its focus bar at rest (its fades and the bar's
# bounce over) on the row it focused last, after that focus: a tap a slow frame saw late may have
# moved on a row further. The paused scene's clock stands: no time mark counts the wait.
bar_at_rest() {
    local focus rest focused_row
    for _ in $(seq 1 600); do
        focus=$(grep -n "Pause: BT_.* focused" "$out" | tail -1)
        rest=$(grep -n "Pause: the focus bar rests on" "$out" | tail -1)
        focused_row=$(echo "$focus" | awk 'NF > 1 { print $(NF - 1) }')
        focus=${focus%%:*}
        if [ -n "$rest" ] && [ "${rest%%:*}" -gt "${focus:-0}" ] 2> /dev/null &&
            { [ -z "$focus" ] || [ "${rest##* }" = "$focused_row" ]; }; then
            return 0
        fi
        sleep 0.1
    done
    fail "the pause page's focus bar did not come to rest"
}
bar_at_rest
shoot 3 "the pause page"
read -r column bars <<< "$("$runs_check" "$shot" "$focus_bar" 12)"
[ "${bars:-0}" -eq 1 ] || fail "the pause page shows $bars focus bars down column $column (kept: ${shots[*]})"
pause_down_to BT_CHANGE_TIKLIN || fail "Down did not reach the character button"
bar_at_rest
shoot 4 "the pause page after Down"
read -r column bars <<< "$("$runs_check" "$shot" "$focus_bar" 12)"
[ "${bars:-0}" -eq 1 ] || fail "after Down the pause page shows $bars focus bars down column $column (kept: ${shots[*]})"
pause_down_to BT_SKINS || fail "Down did not reach the skins button"
pause_down_to BT_QUIT || fail "Down did not reach the quit button"
# The slot's confirmation was logged before: only a message shown after this line is the quit's (a
# slow game logs it frames after the tap).
asked=$(wc -l < "$out")
quit_asked() { [ -n "$(first_after "$asked" 'shown (kind 1)')" ]; }
press_until Return quit_asked || fail "Return on quit did not ask for confirmation"
message_yes "$asked"
# The dialog shows its focus on Yes alone (a frame after the logged move): the focused look covers
# one button, the left one.
shoot 5 "the quit dialog with Yes focused"
box=$("$colour_check" "$shot" "$focused_button" 6 200 box) || fail "no focused button in the quit dialog (kept: ${shots[*]})"
echo "$box" | awk -v w="$width" '{ exit !($6 - $4 < w * 0.3 && $6 < w / 2) }' ||
    fail "the quit dialog's focused look ($box) is not on Yes alone (kept: ${shots[*]})"
press_until Return grep -q "Pause: quit to the main menu confirmed" "$out" || fail "Return on Yes did not confirm"
wait_for "Game state popped: qCTkPlayGs"
wait_for "Loading screen (main menu): finished"
wait_for 'Main menu: background level Ui\\Menus\\MainMenuBackground.level.ot loaded'
press_until Up grep -q "Main menu: row MAIN_BT_CONTINUE selected" "$out" || fail "Up did not select Continue after the game"
# The menu's background level started the scene again: its clock stands at the marks already
# logged for a while, so a frame after the key is waited for by the clock (key_up_seen).
key_up_seen
press_until Return logged 2 "Game state pushed: qCTkPlayGs" || fail "Return on Continue did not play again"
continued_at_checkpoint 1 SamplePlayerWalkway
wait_for "HUD shown"
wait_game_time 1
shoot 6 "play after Continue"
grep -q "ERROR" "$out" && fail "errors were logged (kept: ${shots[*]})"
finish
