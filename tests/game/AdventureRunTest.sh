#!/usr/bin/env bash
# The sample adventure played from the program's normal start by keys alone, on a 356 x 200 virtual
# X screen with private user folders, at the lowest performance profile: a key at the engagement,
# New game in slot 1 at the hard difficulty, and then, each beat checked on its log line and on a
# PrintScreen picture that shows the player's flat violet body:
# - play starts with the player in view;
# - A takes the hard-currency piece beside the start ("Sample player: hard currency shown taken"),
#   and the HUD posts its banner ('HUD: notification "Hard currency found"'; no notification of
#   the run is empty, the forest's care that the root's combat sample brings about included);
# - W and A take the coin ("Sample player: coin taken", once in the whole run);
# - two seconds of W keep the player in view;
# - W walks onto the walkway through its checkpoint ("checkpoint: 'SamplePlayerWalkway' is
#   current");
# - D off the walkway's side: "Sample player: fall state entered", the fall zone below ("Sample
#   player: fell into the fall zone"), the game's fall recovery putting the player back at the
#   walkway's checkpoint ("Game: fall recovery: the player is put back at (-0.30, 0.00, -1.00)")
#   and "Sample player: landed" after it; A off the other side the same;
# - Space jumps, Ctrl sprints;
# - once the samples' timed saves are done and a checkpoint's 20 s save cooldown is over, the
#   walkway's checkpoint saves the game (reason "Checkpoint"; "Game: slot 1 saved at level 0,
#   checkpoint 'SamplePlayerWalkway'");
# - after a restart of the program the title menu's Continue plays slot 1 from that checkpoint,
#   the player within half a metre of it and in view.
# The test fails when a beat's line does not come or the player leaves the picture. With
# "-framedelay=0.5" after the program the game runs at about two frames a second. No error is
# logged. The pictures are kept on failure.
#
#   AdventureRunTest.sh <program> <body_colour_check> [program switch...]
set -u

if [ -z "${Q_ADVENTURE_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_ADVENTURE_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
shift 2
# The body's flat violet as the game pipeline shows it, from (255, 45, 255) to (255, 150, 255) with
# the exposure of the view (the walkway's lit floor, the lit sample's bright checker), the tolerance
# per channel and the fewest pixels.
body="255,95,255"
tolerance=55
least=12

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
pictures=0
# beat <what>: a PrintScreen picture that must show the body. A translucent light cone (the
# lantern's, which walks its path) may pass between the camera and the body and tint it: up to two
# more pictures, a second of game time apart.
beat() {
    local attempt shot result
    for attempt in 1 2 3; do
        pictures=$((pictures + 1))
        hold_key_until Print logged "$pictures" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
        shot=$(logged_pictures | sed -n "${pictures}p")
        [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
        shots+=("$shot")
        if result=$("$check" "$shot" "$body" "$tolerance" "$least"); then
            centre=${result#* }
            break
        fi
        [ "$attempt" = 3 ] && fail "$1: no body in the picture (${result:-none}; kept: ${shots[*]})"
        wait_game_time 1
    done
    echo "beat: $1, body at $centre"
}

# after <line> <text>: waits for the text logged after that line.
after() {
    wait_for_after "$1" "$2"
}

# count_of <line>: how many times it was logged so far.
count_of() { grep -c -- "$1" "$out"; }

# fell_and_recovered <mark> <what>: since the mark the player fell into the fall zone, in the fall
# state entered since it last landed, the fall recovery put it back, and it landed after that.
fell_and_recovered() {
    local zone recovered
    after "$1" "Sample player: fell into the fall zone"
    zone=$(line_of "Sample player: fell into the fall zone" last)
    awk -v zone="$zone" 'NR < zone && /Sample player: landed/ { landed = NR } NR < zone && /Sample player: fall state entered/ { fall = NR }
        END { exit !(fall > landed) }' "$out" || fail "$2: no fall state before the fall zone"
    after "$zone" "Game: fall recovery: the player is put back at"
    recovered=$(line_of "Game: fall recovery: the player is put back at" last)
    after "$recovered" "Sample player: landed"
    wait_game_time 1.5
}


# off_into_the_fall_zone <key> <what>: the key held (the program in slices) until the player falls
# into the fall zone, and the recovery puts it back (fell_and_recovered).
off_into_the_fall_zone() {
    local mark falls
    mark=$(wc -l < "$out")
    falls=$(count_of "Sample player: fell into the fall zone")
    hold_key_stepped "$1" logged $((falls + 1)) "Sample player: fell into the fall zone" || fail "$2: $1 did not take the player into the fall zone"
    fell_and_recovered "$mark" "$2"
}

start_switches=""
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 1
wait_for "HUD shown"
wait_for "Sample player: landed"

# Play starts with the player in view once the level's loading screen has gone.
wait_for "Loading screen (level): hidden"
wait_game_time 1
beat "play starts"
grep -q "checkpoint: 'SamplePlayerWalkway' is current" "$out" && fail "the walkway's checkpoint was current before play"

# A walks the player onto the level's hard-currency piece beside the start: taken once, with the
# HUD's banner text.
hold_key_stepped a logged 1 "Sample player: hard currency shown taken" || fail "A did not take the hard currency"
wait_for 'HUD: notification "Hard currency found"'
beat "the hard currency taken"

# W and A on take the coin (paid once: its line comes once however long the player stands there);
# a step of D brings the player back towards the middle of the walkway ahead.
hold_key_stepped w+a logged 1 "Sample player: coin taken" || fail "W and A did not take the coin"
beat "the coin taken"
hold_key_game d 0.6

# A checkpoint asks for a save only once 20 s of game time have passed since the last save, and the
# samples save the game on timers of their own (the quests sample's quest as it ends, the combat
# sample's zone once cleansed): the player waits here until both have saved and the 20 s are over,
# so that the walkway's checkpoint saves the game as the player reaches it, at any load.
wait_for "Sample quests: quest completed"
wait_for 'HUD: notification "Forest cared for"'
wait_game_time 0.5
cooldown_over=$(awk -F'time mark at ' 'NF > 1 { split($2, at, " "); t = at[1] } /Game: slot 1 saved at level/ { s = t }
    END { print s + 20.5 }' "$out")
wait_game_time "$(awk -v a="$cooldown_over" -v t="$(game_time)" 'BEGIN { d = a - t; print (d > 0 ? d : 0) }')"
# Two seconds of W walk the player away from the camera, in view, towards the walkway; W on takes
# it through the walkway's checkpoint, over the walkway's floor.
hold_key_game w 2
beat "two seconds of W"
hold_key_stepped w logged 1 "checkpoint: 'SamplePlayerWalkway' is current" || fail "W did not reach the walkway's checkpoint"
beat "on the walkway"

# D takes the player off the walkway's side into the fall zone, and the fall recovery puts it back
# at the checkpoint; so does A off the other side.
for key in d a; do
    mark=$(wc -l < "$out")
    off_into_the_fall_zone "$key" "off the walkway's side"
    [ -n "$(first_after "$mark" "Game: fall recovery: the player is put back at (-0.30, 0.00, -1.00)")" ] ||
        fail "the fall off the walkway ($key) did not put the player back at its checkpoint"
    beat "back at the walkway's checkpoint after $key"
done

mark=$(wc -l < "$out")
hold_key_until space logged $(($(count_of "Sample player: jump state entered") + 1)) "Sample player: jump state entered" ||
    fail "Space did not jump"
after "$mark" "Sample player: landed"
beat "jumped"
hold_key_until ctrl logged $(($(count_of "Sample player: sprint state entered") + 1)) "Sample player: sprint state entered" ||
    fail "Ctrl did not sprint"
wait_game_time 1
beat "sprinted"

[ "$(count_of "Sample player: coin taken")" = 1 ] || fail "the coin was taken more than once"

# The checkpoint save: the walkway's checkpoint, current, saved slot 1 for the reason Checkpoint.
wait_for "Game: slot 1 saved at level 0, checkpoint 'SamplePlayerWalkway'"
grep -q 'Game: save requested, reason "Checkpoint"' "$out" || fail "the walkway's checkpoint asked for no save"
wait_for "Saves: slot 1 written to"
# The root's combat sample cares for the level's forest meanwhile, and the HUD names it.
wait_for 'HUD: notification "Forest cared for"'
grep -q 'HUD: notification ""' "$out" && fail "the HUD posted an empty notification"
grep -q "ERROR" "$out" && fail "errors were logged"
# Q_ADVENTURE_KEEP names a folder that keeps a copy of the pictures and the output of a passing run.
keep() { [ -z "${Q_ADVENTURE_KEEP:-}" ] || cp "${shots[@]}" "$out" "$Q_ADVENTURE_KEEP"/; }
keep
stop_program

# Continue after a restart: the program again on the same user folders; the title menu opens on
# Continue, which plays slot 1 from the walkway's checkpoint, the player within half a metre of it
# and in view. Nothing of play runs under the title, so no sample checkpoint becomes current there.
shots=()
pictures=0
start_program "$program" "$@"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu after the restart"
grep -q "Main menu: row MAIN_BT_CONTINUE selected" "$out" || fail "Continue was not selected with slot 1 saved"
wait_game_time 0
press_until Return grep -q "Game state pushed: qCTkPlayGs" "$out" || fail "Return on Continue did not start play"
continued_at_checkpoint 1 SamplePlayerWalkway
wait_for "Loading screen (level): hidden"
wait_game_time 1
beat "continued at the walkway's checkpoint after a restart"
grep -q "sample: checkpoint B current" "$out" && fail "a sample checkpoint became current under the title"
grep -q "ERROR" "$out" && fail "errors were logged after the restart"
keep
stop_program
echo "passed"
