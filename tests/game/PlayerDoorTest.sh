#!/usr/bin/env bash
# The player's door and the arena camera in the program, on a 356 x 200 virtual X screen with
# private user folders: the sample player starts beside a door, in front of it ("Sample player: the
# door is in front"), and E uses it: "Sample player: door used, teleported" and the player's position
# at the far door; W then walks it on into the arena ("Sample camera: arena camera active").
# A picture before the door shows the body's violet taller than wide (seen from the side or from
# behind); one in the arena shows it in the centre third, seen from above (its box no longer
# taller than wide), over the arena's drawn ground, with no debug shape's colour (debug_colours_in).
# The pictures are kept on failure.
#
#   PlayerDoorTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_PLAYER_DOOR_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_PLAYER_DOOR_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
# The body's flat violet as the game pipeline shows it (tests/game/PlayerRunTest.sh).
body="255,90,255"
# Under the arena camera, far from the course's lamp and over the arena's pale ground, the same violet
# shows as a deep magenta.
arena_body="230,0,230"
tolerance=40
least=12

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
# Its pictures are checked as the default performance profile draws them.
profile_switch=""

shots=()
# shoot <n> <colour>: the n-th screenshot; sets box to "left top right bottom" of the body's pixels and size
# to the picture's "width height".
shoot() {
    local shot result
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | sed -n "${1}p" | tr '\\' '/')
    size=$(sed -n 's/.*Screenshot: .*\.png (\([0-9]*\)x\([0-9]*\)).*/\1 \2/p' "$out" | sed -n "${1}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    shots+=("$shot")
    result=$("$check" "$shot" "$2" "$tolerance" "$least" box) || fail "picture $1 does not show the body ($result; kept: ${shots[*]})"
    box=$(echo "$result" | cut -d' ' -f4-7)
}

# In fixed steps (fixed_steps): the walk and the arena camera take the same path at any load.
# shellcheck disable=SC2086
start_program "$program" $fixed_steps
wait_for "Game: player 1 on the keyboard"
wait_for "Sample player: landed"
wait_game_time 2
shoot 1 "$body"
tall=$(echo "$box" | awk '{ print ($4 - $2 > $3 - $1) ? 1 : 0 }')
[ "$tall" = 1 ] || fail "before the door the body's box $box is not taller than wide (kept: ${shots[*]})"
# The player starts in the door's reach, the door within its facing's half circle: the door is in
# front with no key. A step of W first would only move the player, by more the slower a loaded
# machine's frames (a tap lasts until a frame saw it), off the door's reach or side.
wait_for "Sample player: the door is in front"
wait_game_time 0.5
hold_key_until e logged 1 "Sample player: door used, teleported" || fail "E did not use the door (kept: ${shots[*]})"
wait_for "Player: through the door to (30.00, 0.00, 0.00)"
wait_for "Game: screen fade hidden"
# Out of the door at its exit, then on along -x under the arena camera.
wait_game_time 1
# Held until the arena camera took over, the program stopped while the log is read
# (hold_key_stepped): the player stops a frame or two on at any load.
hold_key_stepped w logged 1 "Sample camera: arena camera active" || fail "the player did not walk into the arena (kept: ${shots[*]})"
wait_game_time 2
# Seen from above, the idle sway (skinned on the GPU) tilts the capsule by a pixel or two along its
# swing, and the arena camera's speed-limited spring may still be closing in on a slow machine: up
# to five pictures, the first that shows the body centred and no taller than wide passes.
for n in 2 3 4 5 6; do
    shoot "$n" "$arena_body"
    inside=$(echo "$box $size" | awk '{ cx = ($1 + $3) / 2; cy = ($2 + $4) / 2;
        print (cx > $5 / 3 && cx < 2 * $5 / 3 && cy > $6 / 3 && cy < 2 * $6 / 3 && $4 - $2 <= $3 - $1) ? 1 : 0 }')
    [ "$inside" = 1 ] && break
    wait_game_time 0.7
done
[ "$inside" = 1 ] || fail "in the arena the body's box $box is off the centre third or taller than wide (kept: ${shots[*]})"
# The arena's ground is drawn under the player: its pale plane fills much of the picture.
"$check" "${shots[-1]}" "230,230,230" 25 2000 > /dev/null || fail "the arena camera shows no ground (kept: ${shots[*]})"
shown=$(debug_colours_in "${shots[-1]}" "$check")
[ -z "$shown" ] || fail "the arena picture shows the debug colours" $shown "(kept: ${shots[*]})"
grep -q "ERROR" "$out" && fail "errors were logged (kept: ${shots[*]})"
stop_program
echo "passed: body box before the door and in the arena: $box"
