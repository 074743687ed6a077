#!/usr/bin/env bash
# The whole sample player under keyboard and mouse, on a 356 x 200 virtual X screen with private user
# folders: W walks it onto the walkway, Space jumps, D turns it toward the dummy target and the
# prop, the left button held sprays the target, the right button held sucks the prop in and the
# left button then shoots it out. The log shows "Sample player: walked 3 m", "... jump state
# entered", "... landed", "... spray hit the target", "... vacuum caught the prop" and "... vacuum
# shot the prop" in that order, and the pictures after the walk, the spray and the shot show the
# body's flat violet with its centre in the picture's centre third (the camera follows). The tools show what they do: the
# picture at the spray's first hit differs from the one after the spray in the dummy target's screen
# box (its flat teal) by the drops and the splash; while the vacuum sucks, the flat amber prop is
# seen away from where it stood (pulled to the muzzle) and its box there differs from the picture
# after the catch, when the prop is gone into the tank, and a fifth of a second after the shot it
# is seen again, flying; the vacuum's counter says "1" with the prop stored and "0" after the
# shot. Those pictures are taken with the program stopped at
# the logged moment (it runs in slices), at any load. No line of the play is logged more than 10
# times. Beside it, a run without keys checks the standing body's idle sway. The pictures are kept
# on failure.
#
#   PlayerPlayTest.sh <program> <body_colour_check> <animated_frames_check>
set -u

if [ -z "${Q_PLAYER_PLAY_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_PLAY_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
sway_check=$3
# The body's flat violet as the game pipeline shows it (as in PlayerRunTest.sh).
body="255,90,255"
tolerance=40
least=12
width=356
height=200

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# The tool parts' flat colours as the game pipeline shows them, and a strip of sky that the tools
# never reach (x0,y0,x1,y1 in fractions), unchanged while the camera holds.
target="5,184,188"
prop="233,180,30"
sky="0.30,0.08,0.65,0.16"

shots=()
pictures=0
# shoot <what> [least]: the next picture, whose body must sit in the centre third.
shoot() {
    pictures=$((pictures + 1))
    set -- "$pictures" "$@"
    shoot_body "$1" "$colour_check" "$body" "$tolerance" "${3:-$least}"
    awk -v c="$centre" -v w="$width" -v h="$height" \
        'BEGIN { split(c, p, " "); x = p[1] * 3; y = p[2] * 3; exit !(x >= w && x <= 2 * w && y >= h && y <= 2 * h) }' ||
        fail "$2: the body's centre $centre is outside the centre third (kept: ${shots[*]})"
}

# hold_button_until <button> <line> [seconds]: the mouse button held (at most a minute of the clock)
# until the line is logged.
hold_button_until() {
    local start=$SECONDS limit=${3:-60}
    xdotool mousedown "$1"
    until logged 1 "$2" || [ $((SECONDS - start)) -ge "$limit" ]; do
        sleep 0.1
    done
    xdotool mouseup "$1"
    logged 1 "$2"
}

# hold_button_stepped <button> <line> <game seconds>: the mouse button held while the program runs
# in slices until the line is logged (or that much game time has run); with the button still held
# a picture of that moment is taken (stepped_picture, shot), then the button goes up. False when the
# line did not come.
hold_button_stepped() {
    local until
    focus_window
    program_stopped
    until=$(game_time_after "$3")
    xdotool mousedown "$1"
    run_stepped_until logged_or_reached "$2" "$until"
    if logged 1 "$2"; then
        stepped_picture
        xdotool mouseup "$1"
        program_running
        return 0
    fi
    xdotool mouseup "$1"
    program_running
    return 1
}

logged_or_reached() {
    logged 1 "$1" || game_time_reached "$2"
}

# suck_until_caught <game seconds>: the right button held, the program in slices, a picture every
# tenth of a second of game time until the catch is logged (at most that much game time) and one
# at the catch. Sets seen to the last picture that shows the prop away from where it stood (rest),
# nothing when none did. False when no catch came.
suck_until_caught() {
    local until next c line="Sample player: vacuum caught the prop"
    seen=""
    focus_window
    program_stopped
    until=$(game_time_after "$1")
    xdotool mousedown 3
    while ! logged 1 "$line" && ! game_time_reached "$until"; do
        next=$(game_time_after 0.1)
        run_stepped_until logged_or_reached "$line" "$next"
        stepped_picture
        c=$(prop_centre "$shot")
        [ -n "$c" ] && [ "$c" != "$rest" ] && seen=$shot
    done
    xdotool mouseup 3
    program_running
    logged 1 "$line"
}

# picture_after <game seconds>: a picture that much game time on (stepped_picture).
picture_after() {
    focus_window
    program_stopped
    stepped_to_mark
    run_stepped_game "$1"
    stepped_picture
    program_running
}

# box_of <picture> <r,g,b> <pixels around>: the colour's screen box in the picture, widened by that
# many pixels, as fractions "x0,y0,x1,y1"; false when the colour is not there.
box_of() {
    local found
    found=$("$colour_check" "$1" "$2" 25 3 box) || return 1
    echo "$found" | awk -v w="$width" -v h="$height" -v m="$3" '{
        x0 = ($4 - m) / w; y0 = ($5 - m) / h; x1 = ($6 + m + 1) / w; y1 = ($7 + m + 1) / h
        if (x0 < 0) x0 = 0; if (y0 < 0) y0 = 0; if (x1 > 1) x1 = 1; if (y1 > 1) y1 = 1
        printf "%.4f,%.4f,%.4f,%.4f", x0, y0, x1, y1 }'
}

# prop_centre <picture>: the amber prop's pixel centre "x y", nothing when it is not in the picture.
prop_centre() {
    local found
    found=$("$colour_check" "$1" "$prop" 25 2) && echo "$found" | cut -d' ' -f2-
}

# First, with no key held: the program takes its own pictures of the standing body in fixed game
# steps, half a second of game time apart once the sample cameras rest; two of them in a row must
# differ in at least 5 % of the body's screen box (a pixel wider each way) while the floor in front
# keeps its pixels: the idle animation sways the skinned body on the GPU. It needs no key: it runs
# beside the keyed run, in a program of its own on an X screen of its own (Q_PLAYER_PLAY_SWAY),
# with user folders of its own; its result is read once the keyed run has passed.
if [ -n "${Q_PLAYER_PLAY_SWAY:-}" ]; then
    # shellcheck disable=SC2046
    start_program "$program" $(timed_picture_switches 4,4.5,5,5.5,6)
    shots=()
    swayed=""
    for n in 1 2 3 4 5; do
        take_timed_shot "$n"
        shots+=("$shot")
        if [ "$n" -eq 1 ]; then
            box=$("$colour_check" "$shot" "$body" "$tolerance" "$least" box) || fail "the standing body is not in the picture (kept: $shot)"
            box=$(echo "$box" | awk -v w="$width" -v h="$height" \
                '{ printf "%.4f,%.4f,%.4f,%.4f", ($4 - 1) / w, ($5 - 1) / h, ($6 + 2) / w, ($7 + 2) / h }')
        elif "$sway_check" "${shots[n - 2]}" "$shot" "$width" "$height" "$box" 0.05,0.80,0.30,0.95 5; then
            swayed=1
            break
        fi
    done
    [ -n "$swayed" ] || fail "the standing body did not sway between pictures half a second apart (kept: ${shots[*]})"
    stop_program
    echo "the standing body swayed"
    exit 0
fi
sway_log=$q_user_root/sway.log
# Its exit code goes to a file: the shell keeps the codes of only so many ended children, and the
# keyed run's polling starts many more on a slow machine.
sway_rc=$q_user_root/sway.rc
{
    env -u DISPLAY Q_PLAYER_PLAY_SWAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" bash "$0" "$@" > "$sway_log" 2>&1
    echo $? > "$sway_rc"
} &
sway=$!
# A failing keyed run waits for the sway's run to end before the user folders go.
trap '[ -n "$sway" ] && wait "$sway" 2> /dev/null; q_remove_user_folders' EXIT
shots=()

# In fixed steps (fixed_steps): the walk, the jump and the camera take the same path at any load.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
wait_for "camera: blend ended on SampleCameraB"
# The root's samples change the HUD on their own timers until the combat zone's cleansing (at
# 14.3 s of game time) and its notification, up for three seconds: the pictures compared below
# (the sky above the target, the target's box) are taken once the HUD stands still, whenever the
# machine gets there.
for _ in $(seq 1 1200); do
    logged 1 'HUD: notification "Forest cared for"' && break
    kill -0 "$pid" 2> /dev/null || break
    nap 0.1
done
logged 1 'HUD: notification "Forest cared for"' || fail "the combat zone's cleansing showed no notification within two minutes"
noted=$(line_of 'HUD: notification "Forest cared for"')
until mark_after_line "$noted" > /dev/null; do
    kill -0 "$pid" 2> /dev/null || fail "the program ended"
    nap 0.1
done
wait_game_time "$(awk -v t="$(mark_after_line "$noted")" -v now="$(game_time)" 'BEGIN { w = t + 4 - now; print (w > 0) ? w : 0 }')"
# Two seconds of game time of W walk the player 5 m on along the walkway, past the 3 m mark, to where
# D and the tools reach the target and the prop, whatever the load: held by the clock or until a
# line is seen, the walk would be shorter or longer the slower the machine's frames.
hold_key_game w 2
step_key_until w 0 0.2 logged 1 "Sample player: walked 3 m" || fail "the player did not walk 3 m"
jumps=$(grep -c "Sample player: jump state entered" "$out")
hold_key_until space logged $((jumps + 1)) "Sample player: jump state entered" || fail "the player did not jump"
for _ in $(seq 1 100); do
    [ "$(line_of "Sample player: landed" last)" -gt "$(line_of "Sample player: jump state entered" last)" ] && break
    sleep 0.1
done
# The camera logs each settle; a loaded machine's pause mid-walk may log one early: the line that
# counts comes after the landing.
wait_for_after "$(line_of "Sample player: landed" last)" "Sample camera: following the player at"
wait_game_time 1
shoot "after the walk and the jump"
# D walks a few centimetres toward the target and the prop, and the body faces them.
# Held for a third of a second of game time (hold_key_game): held longer (a loaded machine's check
# lags behind its game), it walks the player off the walkway's edge 1.2 m aside; held by the clock,
# a loaded machine walks it less, and the body stands elsewhere before the target in picture 2. A
# body not yet facing the target gets up to three short steps more, a tenth of game time each.
hold_key_game d 0.3
for tap in 0 1 2 3; do
    [ "$tap" -gt 0 ] && hold_key_game d 0.1
    wait_game_time 0.5
    hold_button_stepped 1 "Sample player: spray hit the target" 10 && break
done
logged 1 "Sample player: spray hit the target" || fail "the spray did not hit the target"
spraying=$shot
wait_game_time 0.5
# Facing the target, the camera behind the player may see the body past the target's edge: fewer
# of its pixels show, still inside the centre third.
shoot "after the spray" 6
# The drops live a second and a half, the splash one: the target stands alone again.
picture_after 1.5
sprayed=$shot
target_box=$(box_of "$sprayed" "$target" 6) || fail "the target is not in the picture (kept: ${shots[*]})"
"$sway_check" "$spraying" "$sprayed" "$width" "$height" "$target_box" "$sky" 3 ||
    fail "the spray did not change the target's screen box $target_box (kept: ${shots[*]})"
rest=$(prop_centre "$sprayed")
# The vacuum reaches less far aside than the spray: two more short steps of D at most, until it
# catches the prop.
for tap in 0 1 2; do
    [ "$tap" -gt 0 ] && hold_key_game d 0.1 && wait_game_time 0.5
    suck_until_caught 10 && break
done
logged 1 "Sample player: vacuum caught the prop" || fail "the vacuum did not catch the prop"
# The vacuum's own screen counts the stored prop (written as it is stored, before the catch is told).
logged 1 'Vacuum: VACUUM_COUNTER shows "1"' || fail "the vacuum's counter did not show the stored prop"
[ -n "$seen" ] || fail "the prop was not seen on its way to the muzzle (at rest at '$rest'; kept: ${shots[*]})"
# With the motes streaming round it, the prop's box on its way differs from the picture after.
picture_after 1.5
[ -z "$(prop_centre "$shot")" ] || fail "the caught prop is still seen (kept: ${shots[*]})"
prop_box=$(box_of "$seen" "$prop" 10) || fail "the prop is not in $seen (kept: ${shots[*]})"
"$sway_check" "$shot" "$seen" "$width" "$height" "$prop_box" "$sky" 3 ||
    fail "the vacuum did not change the picture around the prop (kept: ${shots[*]})"
hold_button_stepped 1 "Sample player: vacuum shot the prop" 60 || fail "the vacuum did not shoot the prop"
logged 1 'Vacuum: VACUUM_COUNTER shows "0"' || fail "the vacuum's counter did not go back to 0"
# It grows back to its size as it leaves the muzzle.
picture_after 0.2
[ -n "$(prop_centre "$shot")" ] || fail "the shot prop is not seen flying (kept: ${shots[*]})"
wait_game_time 0.5
shoot "after the shot"

walked=$(line_of "Sample player: walked 3 m")
jumped=$(line_of "Sample player: jump state entered" last)
landed=$(line_of "Sample player: landed" last)
hit=$(line_of "Sample player: spray hit the target")
caught=$(line_of "Sample player: vacuum caught the prop")
shot=$(line_of "Sample player: vacuum shot the prop")
[ "$walked" -lt "$jumped" ] && [ "$jumped" -lt "$landed" ] && [ "$landed" -lt "$hit" ] && [ "$hit" -lt "$caught" ] &&
    [ "$caught" -lt "$shot" ] ||
    fail "the lines came out of order: walked $walked, jump $jumped, landed $landed," \
        "hit $hit, caught $caught, shot $shot"
grep -q "ERROR" "$out" && fail "errors were logged (kept: ${shots[*]})"
# A line a player or developer can act on comes once, nothing every frame or every few seconds:
# but the time marks and the screenshots, no line of the play comes more than 10 times.
noisy=$(grep -v "time mark at\|Screenshot: " "$out" | sort | uniq -c | sort -rn | awk '$1 > 10' | head -3)
[ -z "$noisy" ] || fail "lines logged more than 10 times:" "$noisy"
stop_program
wait "$sway" 2> /dev/null
sway=""
rc=$(cat "$sway_rc" 2> /dev/null || echo "none written")
cat "$sway_log"
[ "$rc" = 0 ] || { echo "FAIL: the standing body's run (exit code $rc)"; exit 1; }
echo "passed"
