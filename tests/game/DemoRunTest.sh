#!/usr/bin/env bash
# The program's demo run, from data/ as the README runs it: headless ("-cmdline"), it starts the
# game and its root state, runs frames until SIGINT and exits 0. The user profiles go to a private
# folder. A second run without SDL_VIDEODRIVER and without a display shows that "-cmdline" alone
# finds a video driver.
#
#   DemoRunTest.sh <program>
set -u

program=$1
config=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$config" "$out"' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program output"
    cat "$out"
    exit 1
}

# run <ready lines> [env assignments...]: the program in the background until it has logged every
# ready line ("|" between them; start-up under a loaded machine can take many seconds), three more
# seconds, then SIGINT. Gives up waiting after 150 s of wall time (counted in seconds, not polls: a
# poll is slow under load); the checks below then name what is missing.
run() {
    local ready=$1 start=$SECONDS pid line missing
    shift
    env "$@" XDG_CONFIG_HOME="$config" "$program" -cmdline > "$out" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 150 ]; do
        missing=0
        IFS='|' read -ra lines <<< "$ready"
        for line in "${lines[@]}"; do
            grep -q -- "$line" "$out" || missing=1
        done
        [ "$missing" -eq 0 ] && break
        sleep 0.1
    done
    sleep 3
    kill -INT "$pid" 2>/dev/null
    wait "$pid"
}

# The lines the sample data logs by itself, the last of them some seconds in.
ready="main window open"
[ -e TiklinsResources/Levels/Game/Game_Root.level.ot ] &&
    ready="sample: logic state alert|sample: target destroyed|sample: checkpoint B current|sample: detector enter|sample: mover entered|Sample physics: the box rests on the ground|Sample physics: the box slid down the ramp|Sample physics: the box landed on the terrain|Sample entity physics: the crate touched the plate|camera: blend ended on SampleCameraB|Sample camera: the orbit shortened in front of the wall|Sample animation: the walk reached its last pose|Sample entity animation: clip ended|sample: hero arrived"

# The heavy crate of the entity physics sample.
[ -e TiklinsResources/Levels/Game/Game_Root.level.ot ] &&
    ready="$ready|Sample entity physics: the heavy crate rests on its plate"

run "$ready" SDL_VIDEODRIVER=offscreen
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGINT"
grep -q "main window open" "$out" || fail "no main window"
frames=$(sed -n 's/.*the root state ran \([0-9]*\) frames.*/\1/p' "$out" | tail -n 1)
[ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "the root state ran no frames"
[ -s "$config/qProject/UserProfiles.ob" ] || fail "no user profiles file written"
# Once the sample data holds the root level, its level set must load without an error.
if [ -e TiklinsResources/Levels/Game/Game_Root.level.ot ]; then
    grep -q "root level set" "$out" || fail "the root level set was not logged"
    grep -q "ERROR" "$out" && fail "errors were logged"
    # The root level's timer begins with the game and logs once after one second of scene time.
    timer=$(grep -c "Sample timer: one second of scene time" "$out")
    [ "$timer" -eq 1 ] || fail "the sample timer's call logged $timer times, not once"
    # The root level's spawner spawns its entity with the game; its game-call component logs once
    # when it is activated.
    entity=$(grep -c "Sample entity: its game call component is active" "$out")
    [ "$entity" -eq 1 ] || fail "the sample entity's call logged $entity times, not once"
    # The entity logic sub-level: its state machine enters the idle state at once, then the alert
    # state once its one-second timer has switched on the alert state's entry condition.
    for state in idle alert; do
        count=$(grep -c "sample: logic state $state" "$out")
        [ "$count" -eq 1 ] || fail "the logic state $state logged $count times, not once"
    done
    idle=$(grep -n "sample: logic state idle" "$out" | cut -d: -f1)
    alert=$(grep -n "sample: logic state alert" "$out" | cut -d: -f1)
    [ "$idle" -lt "$alert" ] || fail "the alert state was entered before the idle state"
    # The gameplay sub-level: a timer-driven damage destroys the target, an "ACTIVATE_CHECKPOINT"
    # event makes the second checkpoint current, an entity detector sees the target, and a walking
    # mover enters a detector's box, once each.
    for line in "sample: target destroyed" "sample: checkpoint B current" "sample: detector enter" \
        "sample: mover entered"; do
        count=$(grep -c "$line" "$out")
        [ "$count" -eq 1 ] || fail "\"$line\" logged $count times, not once"
    done
    # The physics sub-level: a dynamic box dropped on a static box rests on it four seconds in.
    rests=$(grep -c "Sample physics: the box rests on the ground" "$out")
    [ "$rests" -eq 1 ] || fail "the physics sample's line logged $rests times, not once"
    # A second box dropped on the sample ramp (a collision mesh placed by a static shape list)
    # slides down to the detector at its foot.
    slid=$(grep -c "Sample physics: the box slid down the ramp" "$out")
    [ "$slid" -eq 1 ] || fail "the ramp sample's line logged $slid times, not once"
    # A third box lands on the top of a height-field hill kept with the level.
    landed=$(grep -c "Sample physics: the box landed on the terrain" "$out")
    [ "$landed" -eq 1 ] || fail "the terrain sample's line logged $landed times, not once"
    # The entity physics sub-level: a crate entity's physic volume drops it onto a plate entity
    # whose collision volume detector switches on a game-call component.
    touched=$(grep -c "Sample entity physics: the crate touched the plate" "$out")
    [ "$touched" -eq 1 ] || fail "the entity physics sample's line logged $touched times, not once"
    # A crate of 2000 kg falls onto a plate of its own and rests there.
    heavy=$(grep -c "Sample entity physics: the heavy crate rests on its plate" "$out")
    [ "$heavy" -eq 1 ] || fail "the heavy crate's line logged $heavy times, not once"
    # The game scene keeps the current checkpoint's name for its save data.
    grep -q "checkpoint: 'SampleCheckpointB' is current" "$out" || fail "the game scene missed checkpoint B"
    # The camera sub-level: a staging zone forced active after one second switches to camera B with
    # a one-second blend, which then ends.
    for line in "camera: switch to SampleCameraB, blend 1.00 s" "camera: blend ended on SampleCameraB"; do
        count=$(grep -c "$line" "$out")
        [ "$count" -eq 1 ] || fail "\"$line\" logged $count times, not once"
    done
    switch=$(grep -n "camera: switch to SampleCameraB" "$out" | cut -d: -f1)
    ended=$(grep -n "camera: blend ended on SampleCameraB" "$out" | cut -d: -f1)
    [ "$switch" -lt "$ended" ] || fail "the blend to camera B ended before it began"
    # The orbiting camera comes in front of the wall between it and the dummy.
    shortened=$(grep -c "Sample camera: the orbit shortened in front of the wall" "$out")
    [ "$shortened" -eq 1 ] || fail "the orbit line logged $shortened times, not once"
    # The animation sub-level: a dummy riding the tip bone of an animated mesh comes back to the
    # tip's rest point when the mesh's walk ends.
    walk=$(grep -c "Sample animation: the walk reached its last pose" "$out")
    [ "$walk" -eq 1 ] || fail "the animation sample's line logged $walk times, not once"
    # The entity animation sub-level: an entity's clip plays its intro, two loop cycles and its
    # outro through an anim player, then its follow-up logs.
    clip=$(grep -c "Sample entity animation: clip ended" "$out")
    [ "$clip" -eq 1 ] || fail "the entity animation sample's line logged $clip times, not once"
    # The hero sub-level: an AI move call sends the hero to a dummy; it arrives once.
    hero=$(grep -c "sample: hero arrived" "$out")
    [ "$hero" -eq 1 ] || fail "the hero sample's line logged $hero times, not once"
    # The sample entity's texture constant finds the sample texture.
    grep -q "not found: the entity value holds no texture" "$out" && fail "the sample entity's texture was not found"
fi
echo "first run: $frames frames"

run "main window open" -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc without a display"
grep -q "main window open" "$out" || fail "no main window without a display"
echo "passed"
