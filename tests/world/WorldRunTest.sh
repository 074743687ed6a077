#!/usr/bin/env bash
# The world sample in the program, headless ("-cmdline"), its level loaded beside the root's
# (-withlevel=): the height map builds its tiles and its collision when the level enters the scene,
# and the box let go above the hill comes to rest on its top, which the level's detector logs once
# when a timer switches it on at 4 s. The program stops on SIGINT once the scene passed 6 s.
#
#   WorldRunTest.sh <program>
set -u

program=$1
. "$(dirname "$0")/../app/PrivateUserFolders.sh"
out=$q_user_root/program.log
line="Sample world: the box rests on the terrain"

fail() {
    echo "FAIL: $*"
    echo "--- program output"
    cat "$out"
    exit 1
}

# Paced to twenty frames a second (see ProgramXvfbSupport.sh): unpaced, the program would draw as many
# frames as the processors give on its way to 6 s of scene time, which is all the test waits for.
"$program" -cmdline -skipmenus -lowfps=20 "-withlevel=Levels\\Game\\Sample_World.level.ot" -logtimeat=6 > "$out" 2>&1 &
pid=$!
start=$SECONDS
while kill -0 "$pid" 2> /dev/null && [ $((SECONDS - start)) -lt 150 ]; do
    grep -q "time mark at" "$out" && break
    sleep 0.2
done
kill -INT "$pid" 2> /dev/null
for _ in $(seq 1 600); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
    kill -KILL "$pid"
    fail "the program did not stop after SIGINT"
fi
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "the program exited with $rc"
grep -q "root level set: .*Levels\\\\Game\\\\Sample_World.level.ot" "$out" || fail "the world level was not loaded"
grep -q "time mark at" "$out" || fail "the scene never reached 6 s"
count=$(grep -cF -- "$line" "$out")
[ "$count" -eq 1 ] || fail "\"$line\" logged $count times"
! grep -q "SampleWorldTerrain.*refused" "$out" || fail "the terrain's collision was refused"
! grep -qi "input layer .*HeightMap\|height map.*fail" "$out" || fail "the height map did not load whole"
echo "PASS: $line"
