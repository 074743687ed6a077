#!/usr/bin/env bash
# The cheat teleport in the program, from a copy of the sample data whose internal settings allow
# cheats: through the front door into the sample player's level, whose third-person camera ("Sample
# camera") follows the player from the start; W walks the player onto the walkway; T pressed while C is
# held sends the player to what the ray through the (captured, centred) cursor hits ("Game: cheat
# teleport of the player to (P)"), and the scene places the camera behind the player at once ("Game:
# camera placed behind the player at (E)", E within the camera's distance range, 2.4 to 8 m, of P):
# a screenshot then shows the body's violet in the middle third of the picture. H pressed while C
# is held hides the HUD ("HUD hidden"), V pressed while C is held moves the view to the second
# camera and back. The same keys in the sample data without cheats do nothing. No error is logged.
#
#   CheatTeleportRunTest.sh <program> <body_colour_check>
set -u

if [ -z "${Q_CHEAT_TELEPORT_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CHEAT_TELEPORT_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
data=$(pwd)
# The body's flat violet as the game pipeline shows it (as in PlayerCameraTest.sh), and its
# tolerance per channel: the checker ground's greys and the props' browns are far from it; the
# depth of field softens the body at the camera's distance, as in menus/MenuKeysRunTest.sh.
body="255,90,255"
tolerance=80
min_distance=2.4
max_distance=8

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# The copy the cheats are allowed in; the sample data stays as it is.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$data/TiklinsResources" "$data/CommonResources" "$copy/" || fail "the sample data could not be copied"
printf '[Cheats]\ncheatsAllowed=1\n' > "$copy/TiklinsResources/EngineSettingsInternal.ini"

# c_keys <key> <check command...>: C held, the key tapped until the check succeeds.
c_keys() {
    local window result key=$1
    shift
    window=$(xdotool search --class LumethWndClass | head -1)
    [ -n "$window" ] || fail "the program's window is not on the display"
    xdotool windowfocus --sync "$window" || fail "the window takes no focus"
    xdotool keydown c
    press_until "$key" "$@"
    result=$?
    xdotool keyup c
    key_up_seen
    return $result
}

# c_keys_once <key>: C held, the key held for a few frames.
c_keys_once() {
    local window
    window=$(xdotool search --class LumethWndClass | head -1)
    [ -n "$window" ] || fail "the program's window is not on the display"
    xdotool windowfocus --sync "$window" || fail "the window takes no focus"
    xdotool keydown c
    hold_key_for "$1" 0.3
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
    # Play keeps the pointer where it captures it, over the level before the camera.
    play_pointer_at="160 90"
    new_game_in_slot_1 0
    wait_for "Sample player: landed"
    wait_game_time 1
}

cd "$copy" || fail "no copy of the sample data"
into_play new
hold_key_stepped w logged 1 "Sample player: walked 3 m" || fail "the player did not walk 3 m"
grep -q "camera: switch to Sample camera" "$out" || fail "play did not start with the third-person camera"
wait_game_time 1
c_keys t grep -q "Game: cheat teleport" "$out" || fail "C and T did not teleport the player"
grep -q "Game: cheat teleport of the player to (" "$out" || fail "the ray through the cursor hit nothing"
# The scene hears the teleport as it happens, before the cheat logs where it sent the player: the
# camera's placement comes between the walk and the teleport's line.
teleported=$(line_of "Game: cheat teleport of the player to (")
walked=$(line_of "Sample player: walked 3 m")
placed=$(awk -v from="$walked" -v to="$teleported" 'NR > from && NR < to && index($0, "Game: camera placed behind the player at (") { n = NR } END { print n }' "$out")
[ -n "$placed" ] || fail "the camera was not placed behind the player at the teleport"
to=$(sed -n 's/.*Game: cheat teleport of the player to (\(.*\)).*/\1/p' "$out" | head -1)
eye=$(sed -n "${placed}s/.*Game: camera placed behind the player at (\(.*\)).*/\1/p" "$out")
awk -v p="$to" -v e="$eye" -v a="$min_distance" -v b="$max_distance" \
    'BEGIN { split(p, q, ", "); split(e, c, ", "); d = sqrt((q[1] - c[1]) ^ 2 + (q[2] - c[2]) ^ 2 + (q[3] - c[3]) ^ 2); exit !(d >= a && d <= b) }' ||
    fail "the camera was placed at ($eye), not within $min_distance to $max_distance m of the player at ($to)"
# The teleport drops the player a little: the picture waits for the landing and a settled frame.
wait_for_after "$teleported" "Sample player: landed"
wait_game_time 0.5
shots=()
shoot_body 1 "$colour_check" "$body" "$tolerance" 12
x=${centre% *}
awk -v x="$x" 'BEGIN { exit !(x >= 320 / 3 && x <= 2 * 320 / 3) }' || fail "the body is at x $x, outside the middle third (kept: ${shots[*]})"
[ -n "${Q_KEEP_SHOTS:-}" ] && cp "${shots[@]}" "$Q_KEEP_SHOTS/"
# The HUD's developer keys come with the cheats.
mark=$(wc -l < "$out")
c_keys h logged_after "$mark" "HUD hidden" || fail "C and H did not hide the HUD"
c_keys v logged_after "$mark" "HUD: the view follows the second camera" || fail "C and V did not move the view"
c_keys v logged_after "$mark" "HUD: the view follows the game camera" || fail "C and V did not move the view back"
grep "ERROR" "$out" && fail "errors were logged"
stop_program

cd "$data" || fail "no sample data"
into_play continue
c_keys_once t
grep -q "Game: cheat teleport" "$out" && fail "the keys teleported without cheats"
mark=$(wc -l < "$out")
c_keys_once h
c_keys_once v
tail -n +"$((mark + 1))" "$out" | grep -q "HUD hidden\|HUD: the view follows" &&
    fail "the HUD's developer keys answered without cheats"
grep "ERROR" "$out" && fail "errors were logged"
stop_program
echo "passed: the player teleported under the cursor and the HUD's developer keys answered in cheat mode only, the camera placed behind it at ($eye)"
