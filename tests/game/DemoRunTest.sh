#!/usr/bin/env bash
# The program's demo run, from data/ as the README runs it: headless ("-cmdline"), it starts the
# game and its root state, runs frames until SIGINT and exits 0. The user folders are the test's
# own. The sample levels' event lines come once each and in one order, whatever the frame rate and
# the load of the machine. A second run without SDL_VIDEODRIVER and without a display shows that
# "-cmdline" alone finds a video driver.
#
#   DemoRunTest.sh <program> [--levels]
set -u

program=$1
. "$(dirname "$0")/../app/PrivateUserFolders.sh"
out=$q_user_root/program.log

fail() {
    echo "FAIL: $*"
    echo "--- program output"
    cat "$out"
    exit 1
}

# The lines the sample levels log by themselves, in the order they come: the first five in the
# first frame, then events at least a third of a second of scene time apart.
events=(
    # The root level's spawner spawns its entity with the game; its game-call component logs when
    # it is activated.
    "Sample entity: its game call component is active"
    # The orbiting camera comes in front of the wall between it and the dummy.
    "Sample camera: the orbit shortened in front of the wall"
    # The gameplay sub-level's entity detector sees the target.
    "sample: detector enter"
    # The entity logic sub-level's state machine enters its idle state at once.
    "sample: logic state idle"
    "camera: switch to SampleCameraA, blend 0.00 s"
    # An "ACTIVATE_CHECKPOINT" event makes the second checkpoint current.
    "checkpoint: 'SampleCheckpointB' is current"
    "sample: checkpoint B current"
    # The entity physics sub-level: a crate entity's physic volume drops it onto a plate entity
    # whose collision volume detector switches on a game-call component.
    "Sample entity physics: the crate touched the plate"
    # The root level's timer begins with the game and logs after one second of scene time.
    "Sample timer: one second of scene time"
    # The camera sub-level: a staging zone forced active after one second switches to camera B
    # with a one-second blend, which then ends.
    "camera: switch to SampleCameraB, blend 1.00 s"
    # The logic machine enters its alert state once its timer has switched on the entry condition.
    "sample: logic state alert"
    "camera: blend ended on SampleCameraB"
    # A box let go above the sample ramp (a collision mesh placed by a static shape list) slides
    # down to the detector at its foot.
    "Sample physics: the box slid down the ramp"
    # A timer-driven damage destroys the gameplay target.
    "sample: target destroyed"
    # A box let go above a height-field hill kept with the level lands on its top.
    "Sample physics: the box landed on the terrain"
    # A walking mover enters the gameplay detector's box.
    "sample: mover entered"
    # The physics sub-level's first box, dropped on a static box, rests on it.
    "Sample physics: the box rests on the ground"
    # The animation sub-level: a dummy riding the tip bone of an animated mesh comes back to the
    # tip's rest point when the mesh's walk ends.
    "Sample animation: the walk reached its last pose"
    # The hero sub-level: an AI move call sends the hero to a dummy; it arrives.
    "sample: hero arrived"
    # The quests sample's lift waits a second, then rides to its destination and logs its first
    # arrival.
    "Sample platforms: arrived"
    # The entity animation sub-level: an entity's clip plays its intro, its walk cycles and its
    # outro through an anim player, then its follow-up logs.
    "Sample entity animation: clip ended"
    # The entity physics sub-level's crate of 2000 kg, spawned late, falls onto a plate of its own.
    "Sample entity physics: the heavy crate rests on its plate"
    # The player sub-level's lantern, after a pause at the first pause point of its route, reaches
    # the second one, where it stays.
    "Sample player: the lantern reached its second pause point"
    # The quests sample's first objective is fed its third count by a timer; an objective listener
    # logs its completion.
    "Sample quests: objective 1 done"
    # The navigation sample's single mesh: its crowd takes three walkers, setting off at 4.8 s,
    # across it (about 9 s).
    "Sample navigation: the crowd walked its three walkers to their targets"
    # The navigation sample's door closes before its second walker gets there: that walker, which
    # needs the door's flag, goes round by the far passage.
    "Sample navigation: the door closed, the second walker went the long way"
    # The navigation sample's walker goes round its wall on the tiled mesh to the point behind it.
    "Sample navigation: the walker went round the wall and arrived"
    # The quests sample's last objective completes, and with it the quest.
    "Sample quests: quest completed"
    # The combat sample's watcher sees its hero stand-in once it walks out of the wall's shadow.
    "Sample combat: the watcher saw the hero leave the wall's shadow"
    # The navigation sample's three followers close in on their leader by cohesion, kept apart by
    # separation, and rest round it (about 11.95 s).
    "Sample movement: the followers gathered without overlapping"
    # The navigation sample's crate, spawned at 12.5 s, has the game build the tile under it from the
    # floor's collision.
    "Sample navigation: the tiles under the crate were rebuilt"
    # The combat sample's watcher, an enemy, engages the hero it saw (about 13.1 s), then strikes it
    # once (about 13.7 s).
    "Sample combat: the enemy engaged the hero"
    "Sample combat: the hero was hit, 2 hit points left"
    # The combat sample's corrupted zone: timers cleanse its three elements, the last at 14.3 s;
    # the cleared zone grows a flower on each and counts them for the current village.
    "Sample combat: the zone was cleansed, 3 flowers in village 0"
    # The combat sample's arena runs two waves (two enemies, then one) that the enemies' own timed
    # damage ends (about 14.9 s).
    "Sample combat: wave 2 of 2 cleared"
    # The combat sample's mortar lobs a shell, fired at 14.5 s, at a marked point; it lands 1 s later.
    "Sample combat: the mortar shell landed on its mark"
    # The navigation sample's gap: a timer opens its off-mesh link at 13.4 s; the jumper waiting at the
    # near edge crosses by it and reaches the far side (about 16.3 s).
    "Sample navigation: the link opened, the jumper crossed the gap"
    # The combat sample's villagers walk their patrol from 10 s; the first comes near its fourth
    # point, 18 units on (about 17.4 s).
    "Sample combat: the patrol reached its fourth point"
    # The navigation sample's terrain walker sets off at 16.4 s on tiles made from a height map and
    # walks 4 units to its target (about 18.6 s).
    "Sample navigation: the walker crossed the terrain"
)

# The last event comes at about 18.6 s of scene time: a line logged twice (a bouncing crate touching
# its plate again) shows within the three seconds of scene time that follow. The program logs
# "time mark at" when its scene reaches the seconds "-logtimeat=" names (once the root level is
# loaded): the test waits for that, not for the clock, which a loaded machine spends on few frames.
mark="time mark at"

# run <ready lines> <mark seconds> [env assignments...]: the program in the background until it has
# logged every ready line ("|" between them; start-up under a loaded machine can take many
# seconds), then SIGINT. Gives up waiting after 150 s of wall time (counted in seconds, not polls:
# a poll is slow under load); the checks below then name what is missing. A program still running
# a minute after SIGINT fails the test with its output (the test's own time limit would show none).
run() {
    local ready=$1 seconds=$2 start=$SECONDS pid line missing stopped
    shift 2
    # Emptied here, not by the program's redirection: until the program's shell has opened it, the
    # file would still hold the last run's lines, and those ready lines would send SIGINT to a
    # program still loading, before it handles the signal (a background job starts with SIGINT
    # ignored), which then runs on forever.
    : > "$out"
    # Paced to twenty frames a second (see ProgramXvfbSupport.sh): the run's length is its scene time.
    env "$@" "$program" -cmdline -skipmenus -lowfps=20 -logtimeat="$seconds" "${program_args[@]}" > "$out" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 150 ]; do
        missing=0
        IFS='|' read -ra lines <<< "$ready"
        for line in "${lines[@]}"; do
            grep -qF -- "$line" "$out" || missing=1
        done
        [ "$missing" -eq 0 ] && break
        sleep 0.1
    done
    echo "ready after $((SECONDS - start)) s"
    kill -INT "$pid" 2>/dev/null
    stopped=$SECONDS
    while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - stopped)) -lt 60 ]; do
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid"
        fail "the program was still running a minute after SIGINT"
    fi
    wait "$pid"
}

# Arguments every run passes to the program after its own (a level run's -withlevel=).
program_args=()

# level_run <level> <seconds> <line>...: the program on one sample level not linked from the root
# (-withlevel=), run past <seconds> of scene time; each line once, in the order given, no error.
# The samples' own checks are the files of demo_levels/, one per level, each calling level_run; a
# level whose objects follow each frame's elapsed time sets level_args=(-fixedframetime=...) first.
level_args=()
level_run() {
    local level=$1 seconds=$2 expected logged
    shift 2
    program_args=("-withlevel=$level" "${level_args[@]}")
    run "$(IFS='|'; echo "$*|$mark")" "$seconds" SDL_VIDEODRIVER=offscreen
    rc=$?
    program_args=()
    [ "$rc" -eq 0 ] || fail "$level: exit code $rc after SIGINT"
    grep -qF "root level set: $level" "$out" || fail "$level: the level was not loaded"
    grep -q "ERROR" "$out" && fail "$level: errors were logged"
    grep -q "$mark" "$out" || fail "$level: the run stopped before $seconds s of scene time"
    expected=$(printf '%s\n' "$@")
    logged=$(grep -oF -f <(printf '%s\n' "$@") "$out")
    if [ "$logged" != "$expected" ]; then
        echo "--- $level: the event lines, expected (<) and logged (>)"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$logged")
        fail "$level: the event lines do not come once each in the expected order"
    fi
    echo "$level: passed"
}
# "--levels": the runs of those levels alone, a test of their own beside the root level's run.
if [ "${2:-}" = "--levels" ]; then
    [ -e TiklinsResources/Levels/Game/Game_Root.level.ot ] || { echo "no sample levels: test skipped"; exit 77; }
    # Each level's run waits on scene time, which comes at the clock's pace however idle the
    # processors are: the runs go side by side, Q_DEMO_LEVEL_JOBS (2) at a time, each with user
    # folders of its own (one program instance per user) and its own log and exit code, read back
    # in the files' order once all have ended.
    results=$(mktemp -d)
    count=0
    for level_check in "$(dirname "$0")"/demo_levels/*.sh; do
        [ -e "$level_check" ] || continue
        count=$((count + 1))
        while [ "$(jobs -rp | wc -l)" -ge "${Q_DEMO_LEVEL_JOBS:-2}" ]; do
            wait -n
        done
        (
            (
                . "$(dirname "$0")/../app/PrivateUserFolders.sh"
                out=$q_user_root/program.log
                . "$level_check"
            ) > "$results/$count.log" 2>&1
            echo $? > "$results/$count.rc"
        ) &
    done
    wait
    failed=0
    for i in $(seq 1 "$count"); do
        cat "$results/$i.log"
        [ "$(cat "$results/$i.rc" 2> /dev/null)" = 0 ] || failed=1
    done
    [ "$failed" -eq 0 ] || exit 1
    echo "passed"
    exit 0
fi

# The run without a display (a second of scene time) goes beside the first, with user folders of
# its own (one program instance per user); its output is read once the first run's checks passed.
second_ready="main window open"
[ -e TiklinsResources/Levels/Game/Game_Root.level.ot ] && second_ready="main window open|$mark"
(
    . "$(dirname "$0")/../app/PrivateUserFolders.sh"
    out=$q_user_root/program.log
    run "$second_ready" 1 -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY
    rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc without a display"
    grep -q "main window open" "$out" || fail "no main window without a display"
) > "$q_user_root/second.log" 2>&1 &
second=$!
# A failing first run waits for the second to end before the user folders go.
trap '[ -n "$second" ] && wait "$second"; q_remove_user_folders' EXIT

ready="main window open"
if [ -e TiklinsResources/Levels/Game/Game_Root.level.ot ]; then
    ready=$(IFS='|'; echo "${events[*]}|$mark")
fi

run "$ready" 22 SDL_VIDEODRIVER=offscreen
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGINT"
grep -q "main window open" "$out" || fail "no main window"
frames=$(sed -n 's/.*the root state ran \([0-9]*\) frames.*/\1/p' "$out" | tail -n 1)
[ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "the root state ran no frames"
[ -s "$XDG_CONFIG_HOME/qProject/UserProfiles.ob" ] || fail "no user profiles file written"
# Once the sample data holds the root level, its level set must load without an error.
if [ -e TiklinsResources/Levels/Game/Game_Root.level.ot ]; then
    grep -q "root level set" "$out" || fail "the root level set was not logged"
    grep -q "ERROR" "$out" && fail "errors were logged"
    grep -q "$mark" "$out" || fail "the run stopped before 22 s of scene time"
    # Every event line once, in the order above: the logged sequence of those lines is the list.
    expected=$(printf '%s\n' "${events[@]}")
    logged=$(grep -oF -f <(printf '%s\n' "${events[@]}") "$out")
    if [ "$logged" != "$expected" ]; then
        echo "--- the sample event lines, expected (<) and logged (>)"
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$logged")
        fail "the sample event lines do not come once each in the expected order"
    fi
    grep -q "sample: checkpoint A current" "$out" && fail "the first checkpoint became current"
    # The zone's controller counted the three flowers it spawned, once.
    [ "$(grep -c "corruption: controller 'Controller' counted 3 flowers for village 0" "$out")" -eq 1 ] ||
        fail "the corruption controller did not count its three flowers once"
    # The player sample's quest hint has its HUD marker, built from the screen's template.
    [ "$(grep -c "HUD: quest-hint marker added, type 5" "$out")" -eq 1 ] || fail "the sample quest hint has no HUD marker"
    # Its in-world UI shows the HUD's collectible picture.
    [ "$(grep -c "Quest hint: the in-world \"HINT_ICON\" shows the HUD's picture of type 5" "$out")" -eq 1 ] ||
        fail "the sample quest hint's in-world icon did not take the HUD's picture"
    # The game scene keeps the current checkpoint's name for its save data.
    grep -q "checkpoint: 'SampleCheckpointB' is current" "$out" || fail "the game scene missed checkpoint B"
    # The sample entity's texture constant finds the sample texture.
    grep -q "not found: the entity value holds no texture" "$out" && fail "the sample entity's texture was not found"
fi
echo "first run: $frames frames"

# Some frames without a display: a second of scene time.
rc=0
wait "$second" || rc=$?
second=""
cat "$q_user_root/second.log"
[ "$rc" -eq 0 ] || { echo "FAIL: the run without a display"; exit 1; }
echo "passed"
