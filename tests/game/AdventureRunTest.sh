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
#   and "Sample player: landed" after it; A off the other side the same; each put-back places the
#   camera behind the player where it stands again, not under the level;
# - S walks back from the walkway's checkpoint until the door beside the start offers itself
#   ("Sample player: the door is in front"), E goes through it ("Sample player: door used,
#   teleported", the arena's camera), and W off the arena's edge ends in the fall zone, the
#   recovery putting the player back at the walkway's checkpoint;
# - from the walkway's checkpoint S and then D take the player onto the bumper pad, whose throw
#   ("Sample player: spin bump state entered") Space at its top turns into a glide ("Sample player:
#   fly state entered"), seen gliding; off the course it ends in the fall zone and the recovery
#   puts the player back at the walkway's checkpoint;
# - D turns the player there towards the dummy target and the prop beside the walkway; the left
#   mouse button sprays the target ("Sample player: spray hit the target"), the right one sucks the
#   prop in ("Sample player: vacuum caught the prop") and the left one shoots it out again
#   ("Sample player: vacuum shot the prop");
# - Space jumps, Ctrl sprints;
# - once the samples' timed saves are done and a checkpoint's 20 s save cooldown is over, the
#   walkway's checkpoint saves the game (reason "Checkpoint"; "Game: slot 1 saved at level 0,
#   checkpoint 'SamplePlayerWalkway'");
# - after a restart of the program the title menu's Continue plays slot 1 from that checkpoint,
#   the player within half a metre of it and in view;
# - there the companion joins: Escape, the pause's second-player button and Return join a second
#   player ("Game: player 2 joined"), for whom the player's controller spawns the companion
#   ("Player: companion spawned"), its flat yellow ball seen at the player's feet; the second
#   player's menu that follows is closed by Return on its pages;
# - the enemy: W walks the player along the walkway to the sprayer at its end, which gives the
#   spray ("Sample adventure: the sprayer taken", 'Game: ability "Spray" acquired'), and into the
#   yard beyond it, whose entrance starts the quest ("Sample adventure: quest started"); a metre on
#   the yard's enemy comes for the player ("Sample adventure: the enemy comes for the player"), who
#   stands, along a path of the yard's navigation mesh round the rock between them (its first path
#   of 3 points or more, "Path finding: 'SampleAdventureEnemy' follows a path of ..."), and strikes
#   once near ("... the enemy attacks the player"), a hit point off the player
#   ("... the enemy's strike hit the player", "Player: 1 hit point lost, 3 of 4 left", the HUD's
#   second heart half); the left mouse button sprays it ("... the spray hit the enemy") until it
#   is beaten ("... the enemy is beaten");
# - the quest: W takes the player on over the yard's two tokens ("Sample adventure: token
#   taken", twice, the first objective) to the elder ("Sample adventure: the elder reached", the
#   second), which completes it ("Sample adventure: quest completed");
# - the quest's end starts its cutscene once the HUD's quest panel shows the completion ('HUD: quest
#   panel shows "The elder's yard"' after it): its two lines in turn ("Cutscene: line
#   ADV_SAMPLE_Q01_L01_X_BRWN", then "..._L02_X_BRWN"), each moved on by E (a line stands a minute
#   without it), and its end ("Sample adventure: dialog ended"); as the cutscene gives the panel
#   back, it shows the completion again, and never the first objective's "Take the two tokens";
# - the adventure kept: W off the yard's far end and, put back, along the whole road again, then
#   after a Continue from the pause's Quit, and after a restart of the program whose Continue
#   respawns: no sprayer, quest start, enemy, token or elder comes again, the first save after each
#   Continue writes the completion saved after the elder, and the pause page's forest care stays
#   at 100 %.
# The test fails when a beat's line does not come or comes out of order, or the player leaves the
# picture. With
# "-framedelay=0.5" after the program the game runs at about two frames a second. No error is
# logged. The pictures are kept on failure.
# Q_ADVENTURE_PART splits a slow run into two that run side by side: "saved" plays to the Continue
# after the restart and ends there; "continued" plays the run before the restart without the
# switches (as at full speed, for its checkpoint save) and the rest with them.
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
# The body's flat violet as the game pipeline shows it (from (255, 45, 255) to (255, 150, 255) with
# the exposure of the view: the walkway's lit floor, the lit sample's bright checker), darker over
# the yard's grey floor, beyond the lit sample's lamps, and darker still at the elder's end of the
# yard under the cutscene's dialogue, each with its tolerance per channel; and the fewest pixels.
bodies="255,95,255/55 230,30,230/30 200,20,220/40"
# In the air over the void, away from the lit ground, the same violet shows darker.
air_body="125,35,170/55"
least=12

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

shots=()
pictures=0
# held_beat <what> <key or button> [colour]: with the program stopped and that key or mouse button still held,
# a picture of this moment (the program in slices until it is logged), which must show the body;
# then the key goes up and the program runs on.
held_beat() {
    local result colour
    pictures=$((pictures + 1))
    xdotool keydown Print
    run_stepped_until logged "$pictures" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    xdotool keyup Print
    case $2 in
        [0-9]) xdotool mouseup "$2" ;;
        *) xdotool keyup "$2" ;;
    esac
    program_running
    key_up_seen
    shot=$(logged_pictures | sed -n "${pictures}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    shots+=("$shot")
    colour=${3:-$bodies}
    result=$("$check" "$shot" "${colour%/*}" "${colour#*/}" "$least") || fail "$1: no body in the picture (${result:-none}; kept: ${shots[*]})"
    echo "beat: $1, body at ${result#* }"
}

# press_stepped <key or button> <line> <game seconds>: the key or mouse button held, the program in
# slices, until the line is logged once more or that much game time has run; the program then stands
# with it still held (held_beat lets it go). False when the line did not come.
press_stepped() {
    local until count
    count=$(($(count_of "$2") + 1))
    focus_window
    program_stopped
    until=$(game_time_after "$3")
    case $1 in
        [0-9]) xdotool mousedown "$1" ;;
        *) xdotool keydown "$1" ;;
    esac
    run_stepped_until logged_or_reached "$count" "$2" "$until"
    logged "$count" "$2"
}

logged_or_reached() {
    logged "$1" "$2" || game_time_reached "$3"
}

# logged_or_fell <count> <line> <falls>: the line logged that often, or the player fell into the
# fall zone once more than that many times.
logged_or_fell() {
    logged "$1" "$2" || [ "$(count_of "Sample player: fell into the fall zone")" -gt "$3" ]
}

# let_go <key or button>: lets it go and the program run on.
let_go() {
    case $1 in
        [0-9]) xdotool mouseup "$1" ;;
        *) xdotool keyup "$1" ;;
    esac
    program_running
    key_up_seen
}

# after <line> <text>: waits for the text logged after that line.
after() {
    wait_for_after "$1" "$2"
}

# after_in_game <line> <text> <game seconds>: waits for the text logged after that line, for at most
# that much game time (the HUD's messages stand seconds of game time each, many frames at 2 fps).
after_in_game() {
    local until start=$SECONDS
    set_game_time_after "$3"
    until=$poll_seconds
    until logged_after "$1" "$2"; do
        kill -0 "$pid" 2> /dev/null || fail "the program ended while waiting for '$2'"
        game_time_reached "$until" && { logged_after "$1" "$2" && break; fail "'$2' was not logged after line $1 in $3 s of game time"; }
        [ $((SECONDS - start)) -lt 900 ] || fail "'$2' was not logged after line $1 in 900 s"
        nap 0.1
    done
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
    # The camera placed behind the player as it is put back stands within 10 m of it.
    awk -v zone="$zone" -v put="$recovered" 'NR > zone && NR <= put && /Game: camera placed behind the player at/ { camera = $0 }
        NR == put { back = $0 }
        END { n = split(camera, c, /[(), ]+/); m = split(back, b, /[(), ]+/)
              dx = c[n - 3] - b[m - 3]; dy = c[n - 2] - b[m - 2]; dz = c[n - 1] - b[m - 1]
              exit !(camera != "" && dx * dx + dy * dy + dz * dz < 100) }' "$out" ||
        fail "$2: the camera was not placed behind the player where it was put back ($(sed -n "${zone},${recovered}p" "$out" | grep 'camera placed'))"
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

# hold_button_stepped <mouse button> <check command...>: hold_key_stepped for a mouse button.
hold_button_stepped() {
    local button=$1
    shift
    focus_window
    program_stopped
    xdotool mousedown "$button"
    run_stepped_until "$@"
    xdotool mouseup "$button"
    program_running
    key_up_seen
    "$@"
}

# in_order <line>...: each line logged, each after the one before it.
in_order() {
    local at=0 next
    for line in "$@"; do
        next=$(awk -v after="$at" -v text="$line" 'NR > after && index($0, text) { print NR; exit }' "$out")
        [ -n "$next" ] || fail "'$line' was not logged after line $at"
        at=$next
    done
}

# shot_until <wait command> <check command...>: PrintScreen pictures (at most five, the wait
# command between them) until the check passes on one, the picture's file last among its
# arguments; sets shot (added to shots). False when none passed.
runs_check="$(dirname "$check")/colour_runs_check"
shot_until() {
    local wait=$1 attempt
    shift
    for attempt in 1 2 3 4 5; do
        pictures=$((pictures + 1))
        hold_key_until Print logged "$pictures" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
        shot=$(logged_pictures | sed -n "${pictures}p")
        shots+=("$shot")
        "$@" "$shot" && return 0
        [ "$attempt" = 5 ] || $wait
    done
    return 1
}
# runs_of <colour> <count> <picture>: the picture's leftmost column of that colour holds that many
# runs of it.
runs_of() {
    [ "$("$runs_check" "$3" "$1" 12 | awk '{ print $2 }')" = "$2" ]
}
# colour_in <colour> <tolerance> <least> <picture>: that many pixels of the colour in the picture.
colour_in() {
    "$check" "$4" "$1" "$2" "$3" > /dev/null
}

start_switches=""
part=${Q_ADVENTURE_PART:-}
first_switches=("$@")
[ "$part" = continued ] && first_switches=()
start_program "$program" "${first_switches[@]}"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
new_game_in_slot_1 1
wait_for "HUD shown"
wait_for "Sample player: landed"

# Play starts with the player in view once the level's loading screen has gone.
wait_for "Loading screen (level): hidden"
wait_game_time 1
beat "play starts"
# The quest hint's marker (the collectible's yellow) stands at the bottom edge of the view, seen
# whole: the hint frame keeps its centre in from the screen's edges.
marker=$("$check" "${shots[-1]}" 250,210,30 30 4 box 0,100,100000,100000) ||
    fail "play starts: no quest-hint marker in the picture's lower half (kept: ${shots[*]})"
read -r _ _ _ _ _ _ marker_bottom <<< "$marker"
shot_height=$(sed -n 's/.*Screenshot: .*\.png ([0-9]*x\([0-9]*\)).*/\1/p' "$out" | tail -1)
[ "$marker_bottom" -le $((shot_height - 4)) ] ||
    fail "play starts: the quest-hint marker ($marker) is cut by the picture's bottom edge (kept: ${shots[*]})"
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
# Up to 20 s of game time: at 2 fps on a loaded machine more than the two minutes of the clock one
# wait_game_time allows, so it is waited for 5 s of game time at a time.
until game_time_reached "$cooldown_over"; do
    wait_game_time "$(awk -v a="$cooldown_over" -v t="$(game_time)" 'BEGIN { d = a - t; print (d > 5 ? 5 : (d > 0 ? d : 0)) }')"
done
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
    [ -n "$(first_after "$mark" "Game: camera placed behind the player at (4.53, 4.52, -1.00)")" ] ||
        fail "after the fall off the walkway ($key) the camera was not placed behind the player along it"
    beat "back at the walkway's checkpoint after $key"
done

# From the walkway's checkpoint S walks back towards the door beside the start until it offers
# itself; E goes through it to the far door, under the arena's camera (the body seen from above
# over the arena's ground); W off the arena's edge, and the fall recovery puts the player back at
# the walkway's checkpoint.
fronts=$(count_of "Sample player: the door is in front")
hold_key_stepped s logged $((fronts + 1)) "Sample player: the door is in front" || fail "S did not bring the player before the door"
hold_key_until e logged 1 "Sample player: door used, teleported" || fail "E did not use the door"
wait_for "camera: switch to SampleArenaCamera"
wait_game_time 1
beat "through the door"
mark=$(wc -l < "$out")
off_into_the_fall_zone w "off the arena's edge"
[ -n "$(first_after "$mark" "Game: fall recovery: the player is put back at (-0.30, 0.00, -1.00)")" ] ||
    fail "the fall off the arena did not put the player back at the walkway's checkpoint"
# Behind the player along the walkway, as the checkpoint faces, not along the far door's exit.
[ -n "$(first_after "$mark" "Game: camera placed behind the player at (4.53, 4.52, -1.00)")" ] ||
    fail "after the arena the camera was not placed behind the player along the walkway"
beat "back at the walkway's checkpoint after the arena"

# From the walkway's checkpoint, where the recovery put the player, 0.4 s of game time of S walks
# it back along the walkway's line onto the ground (towards the camera, which stays there), and D
# then across to the bumper pad in the course's far corner, which throws it 3 m up: the walk
# starts where the game set the player, not where a shot left it, and reaches the pad from 0.15 s
# of S to 0.6 s. A walk that misses the pad ends in the fall zone and fails there.
# Nothing cuts the throw: at its top the fall state takes over, a metre over the glide's lowest
# start, and Space pressed then glides (the press is seen in the frame after it goes down); seen
# half a second of game time on, Space still held, the body darker in the air away from the lit
# ground. Off the course the glide's end falls into the fall zone, and the recovery puts the
# player back at the walkway's checkpoint.
mark=$(wc -l < "$out")
hold_key_game s 0.4
falls=$(count_of "Sample player: fell into the fall zone")
hold_key_stepped d logged_or_fell 1 "Sample player: spin bump state entered" "$falls"
logged 1 "Sample player: spin bump state entered" || fail "S and D did not take the player onto the bumper"
falls=$(($(count_of "Sample player: fall state entered") + 1))
program_stopped
run_stepped_until logged "$falls" "Sample player: fall state entered" || fail "the bumper's throw did not end in the fall state"
# Still stopped at the top, the window still focused by the walk.
xdotool keydown space
until=$(game_time_after 1)
run_stepped_until logged_or_reached 1 "Sample player: fly state entered" "$until"
logged 1 "Sample player: fly state entered" || { let_go space; fail "Space at the top of the bumper's throw did not glide"; }
run_stepped_game 0.5
held_beat "gliding" space "$air_body"
fell_and_recovered "$mark" "after the glide"
[ -n "$(first_after "$mark" "Game: fall recovery: the player is put back at (-0.30, 0.00, -1.00)")" ] ||
    fail "the fall after the glide did not put the player back at the walkway's checkpoint"
beat "back at the walkway's checkpoint after the glide"

# D turns the player at the walkway's checkpoint towards the dummy target and the prop beside the
# walkway (a third of a second of game time, then up to three taps more until the spray hits); the
# left button held sprays the target, the right one sucks the prop in, the left one shoots it out.
hold_key_game d 0.3
for tap in 0 1 2 3; do
    [ "$tap" -gt 0 ] && hold_key_game d 0.1
    wait_game_time 0.5
    press_stepped 1 "Sample player: spray hit the target" 10 && break
    let_go 1
done
logged 1 "Sample player: spray hit the target" || fail "the left button did not spray the target"
held_beat "spraying the target" 1
wait_game_time 0.5
for tap in 0 1 2; do
    [ "$tap" -gt 0 ] && hold_key_game d 0.1 && wait_game_time 0.5
    press_stepped 3 "Sample player: vacuum caught the prop" 10 && break
    let_go 3
done
logged 1 "Sample player: vacuum caught the prop" || fail "the right button did not catch the prop"
held_beat "the prop sucked in" 3
wait_game_time 0.5
press_stepped 1 "Sample player: vacuum shot the prop" 10 || { let_go 1; fail "the left button did not shoot the prop"; }
held_beat "the prop shot out" 1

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

# The walking tip shown at play start goes after its time, long before the walkway's checkpoint,
# and does not come back.
tip_gone() {
    in_order "HUD: tutorial shown: Walk with W A S D" "HUD: tutorial withdrawn: Walk with W A S D"
    [ "$(count_of "HUD: tutorial shown: Walk with W A S D")" = 1 ] || fail "the walking tip was shown again"
    [ -z "$(first_after "$(line_of "HUD: tutorial withdrawn: Walk with W A S D")" "HUD: tutorial shown:")" ] ||
        fail "a tip was shown again after the walking tip went"
}
tip_gone
[ "$(line_of "HUD: tutorial withdrawn: Walk with W A S D")" -lt "$(line_of "checkpoint: 'SamplePlayerWalkway' is current")" ] ||
    fail "the walking tip still stood at the walkway's checkpoint"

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
before_companion=${shots[-1]}
grep -q "sample: checkpoint B current" "$out" && fail "a sample checkpoint became current under the title"
# The HUD's figures after the first Continue of a run: the saved hard-currency piece and coin,
# refreshed once the slot's collectibles are applied, and no later refresh reads less.
continued=$(line_of "Game: slot 1 continued at checkpoint 'SamplePlayerWalkway'")
wait_for_after "$continued" "Game: HUD refreshed for level 0: hard currency 1 of 1, soft currency 1,"
grep "Game: HUD refreshed for" "$out" | tail -1 | grep -q "hard currency 1 of 1, soft currency 1," ||
    fail "the HUD's last refresh after the Continue reads $(grep "Game: HUD refreshed for" "$out" | tail -1)"
if [ "$part" = saved ]; then
    grep -q "ERROR" "$out" && fail "errors were logged after the restart"
    keep
    stop_program
    echo "passed"
    exit 0
fi

# From the walkway's checkpoint the companion, the enemy, the quest and its cutscene.
# The companion: the pause's second-player button joins a second player. The second player's menu
# opens once the companion has appeared (its popup, then its two pages, which pause the game):
# Return turns to the controls page and closes it.
press_until Escape logged 1 "Game state pushed: qCTkGamePauseGs" || fail "Escape did not push the pause"
wait_for 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
pause_down_to BT_2P || fail "Down did not reach the second player's button"
press_until Return logged 1 "Pause: BT_2P pressed" || fail "Return did not press the second player's button"
wait_for "Game: player 2 joined"
wait_for "Player: companion spawned"
wait_for "Player 2 menu: page 1"
# Player 2's pages are drawn whole: the presentation shows the companion's picture (242, 191, 89)
# under its title; the controls of player 2's device, which has none of its own here (the
# keyboard is player 1's) and so shows the first pad's layout, draw its pad picture (its red face
# button) and its eight control rows (64, 77, 128) in a column.
shot_until "sleep 1" colour_in 242,191,89 12 40 || fail "player 2's presentation page shows no companion (kept: ${shots[*]})"
press_until Return logged 1 "Player 2 menu: page 2" || fail "Return did not turn to the second player's controls"
wait_for "Player 2 menu: controls of PAD_XONE shown"
shot_until "sleep 1" runs_of 64,77,128 8 || fail "player 2's controls page does not show its eight rows (kept: ${shots[*]})"
colour_in 220,60,50 12 4 "$shot" || fail "player 2's controls page shows no pad (kept: ${shots[*]})"
echo "beat: player 2's rows"
press_until Return logged 1 "Player 2 menu: closed" || fail "Return did not close the second player's menu"
wait_game_time 1
beat "the companion joined"
# The companion's flat yellow ball stands at the player's feet, paled by the view's exposure, away
# from the HUD's corner; the picture before it joined shows none of that yellow.
companion="250,248,140"
result=$("$check" "${shots[-1]}" "$companion" 30 "$least" box 40,30,228,190) ||
    fail "the companion joined: no yellow ball in the picture (${result:-none}; kept: ${shots[*]})"
"$check" "$before_companion" "$companion" 30 "$least" box 40,30,228,190 > /dev/null &&
    fail "the yellow of the companion's ball showed before it joined (kept: ${shots[*]})"
echo "beat: the companion's ball at ${result#* }"
in_order "Pause: BT_2P pressed" "Game: player 2 joined" "Player: companion spawned" "Player 2 menu: closed"

# The enemy: W along the walkway to the sprayer, into the yard and a metre on, where its enemy comes
# for the player and strikes; the spray beats it. Each step stops the walk where its line came.
grep -q "Sample adventure:" "$out" && fail "the adventure moved before the player walked to the yard"
hold_key_stepped w logged 1 "Sample adventure: the sprayer taken" || fail "W did not take the player to the sprayer"
wait_for 'Game: ability "Spray" acquired'
beat "the sprayer taken"
hold_key_stepped w logged 1 "Sample adventure: quest started" || fail "W did not take the player into the yard"
beat "the quest started"
# The panel on the quest being played: its start shows as the quest starts (within a second of game
# time), nothing of another sample's quest before it, and nothing of that quest after it.
quest_started=$(line_of "Sample adventure: quest started")
after_in_game "$quest_started" "HUD: quest panel shows \"The elder's yard\"" 1
[ "$(awk -v after="$quest_started" 'NR > after && index($0, "HUD: quest panel shows") { print; exit }' "$out" | sed 's/.*panel shows //')" = '"The elder'"'"'s yard"' ] ||
    fail "the quest panel showed another message before the quest's start"
hold_key_stepped w logged 1 "Sample adventure: the enemy comes for the player" || fail "the enemy did not come for the player"
wait_for "Sample adventure: the enemy attacks the player"
# The rock stands on the enemy's straight line to the player: its first path turns round it.
woke=$(line_of "Sample adventure: the enemy comes for the player")
attacked=$(line_of "Sample adventure: the enemy attacks the player")
first_path=$(awk -v after="$woke" 'NR > after && index($0, "Path finding: '"'"'SampleAdventureEnemy'"'"' follows a path of ") { print NR; exit }' "$out")
[ -n "$first_path" ] && [ "$first_path" -lt "$attacked" ] || fail "the enemy took no path before it attacked"
corners=$(sed -n "${first_path}p" "$out" | sed 's/.*follows a path of \([0-9]*\) points.*/\1/')
[ "$corners" -ge 3 ] || fail "the enemy's first path is straight ($(sed -n "${first_path}p" "$out")), not round the rock"
echo "beat: the enemy's path: $(sed -n "${first_path}p" "$out" | sed 's/.*Path finding: //')"
# Its strike takes one of the player's four hit points, and the HUD's second heart shows half.
wait_for "Sample adventure: the enemy's strike hit the player"
wait_for "Player: 1 hit point lost, 3 of 4 left"
wait_game_time 0.5
beat "the enemy attacks"
hold_button_stepped 1 logged 1 "Sample adventure: the enemy is beaten" || fail "the spray did not beat the enemy"
beat "the enemy beaten"
# The strike lands in the frame the enemy attacks, its lines beside the attack's.
in_order "Sample adventure: the sprayer taken" "Sample adventure: quest started" "Sample adventure: the enemy comes for the player" \
    "Player: 1 hit point lost, 3 of 4 left" "Sample adventure: the enemy's strike hit the player"
in_order "Sample adventure: the enemy comes for the player" "Sample adventure: the enemy attacks the player" \
    "Sample adventure: the spray hit the enemy" "Sample adventure: the enemy is beaten"

# The quest: W on over the yard's tokens to the elder.
for n in 1 2; do
    hold_key_stepped w logged "$n" "Sample adventure: token taken" || fail "W did not take token $n"
    beat "token $n taken"
done
hold_key_stepped w logged 1 "Sample adventure: the elder reached" || fail "W did not reach the elder"
wait_for "Sample adventure: quest completed"
beat "the quest completed"
in_order "Sample adventure: the enemy is beaten" "Sample adventure: token taken" "Sample adventure: token taken" \
    "Sample adventure: the elder reached" "Sample adventure: quest completed"
# The walking tip of the continued level went after its time, before the yard's fight.
tip_gone
[ "$(line_of "HUD: tutorial withdrawn: Walk with W A S D")" -lt "$(line_of "Sample adventure: the enemy comes for the player")" ] ||
    fail "the walking tip still stood at the yard's fight"
# The quest's completion waits in the panel's queue behind the messages queued before it (the
# objectives' own), and shows in its turn: the cutscene below waits for it.

# The cutscene waits for the HUD to show the quest's completion, then each of its lines stands until
# E moves it on.
completed=$(line_of "Sample adventure: quest completed")
title="HUD: quest panel shows \"The elder's yard\""
after_in_game "$completed" "$title" 20
shown=$(awk -v after="$completed" -v text="$title" 'NR > after && index($0, text) { print NR; exit }' "$out")
after_in_game "$shown" "Cutscene: line ADV_SAMPLE_Q01_L01_X_BRWN" 5
beat "the cutscene's first line"
# The line's speaker (the key BRWN of its identifier) is named on the plate (150, 90, 40) over the
# line's box.
grep -q 'HUD: subtitle ADV_SAMPLE_Q01_L01_X_BRWN (speaker), named "Bramble"' "$out" ||
    fail "the cutscene's first line named no speaker ($(grep 'HUD: subtitle' "$out" | tail -1))"
shot_until "wait_game_time 0.5" colour_in 150,90,40 12 20 || fail "the cutscene's first line shows no name plate (kept: ${shots[*]})"
grep -q "Cutscene: line ADV_SAMPLE_Q01_L02_X_BRWN" "$out" && fail "the second line came before E"
press_until e logged 1 "Cutscene: line ADV_SAMPLE_Q01_L02_X_BRWN" || fail "E did not move the cutscene to its second line"
beat "the cutscene's second line"
second=$(line_of "Cutscene: line ADV_SAMPLE_Q01_L02_X_BRWN")
press_until e logged 1 "Sample adventure: dialog ended" || fail "E did not end the cutscene"
# The panel given back shows the completion again, not an older message.
after_in_game "$second" "$title" 5
wait_game_time 1
beat "the cutscene ended, the completion on show again"
in_order "Sample adventure: quest completed" "$title" "Cutscene: line ADV_SAMPLE_Q01_L01_X_BRWN" \
    "Cutscene: line ADV_SAMPLE_Q01_L02_X_BRWN" "$title"
[ -z "$(first_after "$shown" 'HUD: quest panel shows "Take the two tokens"')" ] ||
    fail "the quest panel showed the first objective again after the quest's completion"

[ "$(count_of "Sample adventure: the enemy's strike hit the player")" = 1 ] || fail "the enemy struck more than once"
[ "$(count_of "Sample adventure: token taken")" = 2 ] || fail "a token was taken more than once"
[ "$(count_of "Sample adventure: quest completed")" = 1 ] || fail "the quest was completed more than once"
[ -z "$(first_after "$quest_started" 'HUD: quest panel shows "Sample errand"')" ] ||
    fail "the quest panel showed another sample's quest while the adventure's was played"
tip_gone
grep -q 'HUD: notification ""' "$out" && fail "the HUD posted an empty notification"
grep -q "ERROR" "$out" && fail "errors were logged after the restart"

# The adventure kept: the quest done, the sprayer, the enemy and the tokens gone, after a fall, a
# Continue, and a restart of the program with a respawn, with the completion of the save after the
# elder and the level's forest cared for at 100 %, not counted again by the zone that a continued
# game clears.
# adventure_kept <what>: W walks from where the player stands along the adventure's road, the
# walkway and the yard, and off the yard's far end into the fall zone; the recovery puts the player
# back at the walkway's checkpoint, where it lands. Nothing of the adventure comes again on the way,
# and the quest panel never goes back to the first objective. Each step waits on the game's lines,
# never on a game time: after a Continue from the pause's Quit at two frames a second the time
# marks were seen to stop.
adventure_kept() {
    local mark falls zone line
    mark=$(wc -l < "$out")
    falls=$(count_of "Sample player: fell into the fall zone")
    hold_key_stepped w logged $((falls + 1)) "Sample player: fell into the fall zone" ||
        fail "$1: W did not take the player off the yard into the fall zone"
    zone=$(line_of "Sample player: fell into the fall zone" last)
    after "$zone" "Game: fall recovery: the player is put back at (-0.30, 0.00, -1.00)"
    after "$(line_of "Game: fall recovery: the player is put back at" last)" "Sample player: landed"
    for line in "Sample adventure: the sprayer taken" "Sample adventure: quest started" \
        "Sample adventure: the enemy comes for the player" "Sample adventure: token taken" \
        "Sample adventure: the elder reached" 'HUD: quest panel shows "Take the two tokens"'; do
        [ -z "$(first_after "$mark" "$line")" ] || fail "$1: '$line' came again"
    done
    echo "beat: the adventure kept $1"
}

# saved_completion [after line]: the completion the last save wrote, or the first one after that line.
saved_completion() {
    if [ -n "${1:-}" ]; then
        awk -v after="$1" 'NR > after && /Game: slot 1 saved at level/ { sub(/.*completion /, ""); print; exit }' "$out"
    else
        grep "Game: slot 1 saved at level" "$out" | tail -1 | sed 's/.*completion //'
    fi
}

# continued_kept <mark> <what> <completion> [line]: after the mark, slot 1 continued at the
# walkway's checkpoint with the adventure's and the combat sample's stores in its scene state; its
# first save writes that completion; the road walked as adventure_kept; then, past the time the
# combat sample's zone clears after the level's objects started (as the game was continued, or
# again with that line), the pause page's forest care panel shows 100 %.
continued_kept() {
    local mark=$1 saved applied from
    wait_for_after "$mark" "Game: slot 1 continued at checkpoint"
    continued_at_checkpoint 1 SamplePlayerWalkway
    applied=$(first_after "$mark" "Game: slot 1's scene state applied")
    [[ $applied == *" objects of 4 stores" ]] || fail "$2: slot 1's scene state is not the four stores' (${applied:-none})"
    wait_for_after "$mark" "Loading screen (level): hidden"
    wait_for_after "$mark" "Game: slot 1 saved at level 0"
    saved=$(saved_completion "$mark")
    [ "$saved" = "$3" ] || fail "$2: the first save wrote the completion $saved, not the $3 saved after the elder"
    from=${4:-Game: slot 1 continued at checkpoint}
    wait_for_after "$mark" "$from"
    from=$(awk -v after="$mark" -v text="$from" 'NR > after && index($0, text) { print NR; exit }' "$out")
    after "$from" "Sample player: landed"
    adventure_kept "$2"
    care_at_full "$2" "$from"
}

# care_at_full <what> [line]: once the combat sample's mortar shell has landed after the line (the
# continued or restarted level's objects, 15.5 s on their timeline: the zone clears at 14.3 s),
# Escape pauses the game, whose forest care panel shows 100 %. The pause stays open.
care_at_full() {
    local mark
    [ -z "${2:-}" ] || after_in_game "$2" "Sample combat: the mortar shell landed on its mark" 60
    mark=$(wc -l < "$out")
    press_until Escape logged_after "$mark" "Game state pushed: qCTkGamePauseGs" || fail "$1: Escape did not push the pause"
    wait_for_after "$mark" 'qCTkGamePauseGs: the game is paused on "Menu Pause"'
    [ -n "$(first_after "$mark" "Pause: the forest care panel shows 100 %")" ] ||
        fail "$1: the forest care panel does not show 100 % ($(first_after "$mark" "Pause: the forest care panel shows"))"
}

elder_completion=$(saved_completion)
[ -n "$elder_completion" ] || fail "no save after the elder"
adventure_kept "after the cutscene"
adventure_kept "after a fall"
# Quit to the main menu from the pause, and Continue.
care_at_full "before the quit"
pause_down_to BT_QUIT || fail "Down did not reach the quit button"
press_until Return grep -q 'Message: .* shown (kind 1)' "$out" || fail "Return on quit did not ask for confirmation"
message_yes
mark=$(wc -l < "$out")
press_until Return grep -q "Pause: quit to the main menu confirmed" "$out" || fail "Return on Yes did not confirm"
wait_for_after "$mark" "Main menu: row MAIN_BT_CONTINUE selected"
# After play has gone the title's clock may stand (for minutes, seen at two frames a second): a
# frame is waited for, not a game time.
key_up_seen
mark=$(wc -l < "$out")
press_until Return logged_after "$mark" "Game state pushed: qCTkPlayGs" || fail "Return on Continue did not play again"
continued_kept "$mark" "after a Continue" "$elder_completion"
grep -q "ERROR" "$out" && fail "errors were logged after the Continue"
keep
stop_program
# The program again: Continue plays slot 1 as the player left it; two seconds of level time on the
# player respawns ("-respawnat="), the scene restarted with the slot's save applied again, and the
# player put back at the checkpoint finds the adventure as it was.
shots=()
pictures=0
start_program "$program" "$@" "-respawnat=2"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
grep -q "Main menu: row MAIN_BT_CONTINUE selected" "$out" || fail "Continue was not selected with slot 1 saved"
wait_game_time 0
press_until Return grep -q "Game state pushed: qCTkPlayGs" "$out" || fail "Return on Continue did not start play"
continued_kept 0 "after a restart and a respawn" "$elder_completion" \
    "Game: respawn with the play state: the scene restarted at level 0, save data applied, checkpoint 'SamplePlayerWalkway', player at"
grep -q "ERROR" "$out" && fail "errors were logged after the last restart"
keep
stop_program
echo "passed"
