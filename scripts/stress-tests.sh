#!/usr/bin/env bash
# Runs every test of the suite N times (default 20) (--repeat until-fail:N) at -j of
# all the cores this shell may use, while as many busy loops load the same cores: a test that depends
# on the frame rate, the core count or the load of the machine fails here. Prints the failing tests
# with their output; exits 1 when a test failed. Ctrl-C (or SIGTERM) stops the suite and the load;
# nothing it started keeps running. Pinned to fewer cores: taskset -c 0,1 bash scripts/stress-tests.sh 10.
# CI does not run it; run it once before resolving an issue that adds a program test.
#
#   bash scripts/stress-tests.sh [N]
set -u

runs=${1:-20}
case "$runs" in
'' | *[!0-9]* | 0) echo "usage: $0 [runs, a positive number]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.." || exit 2
cores=$(nproc)

load=()
suite=""
slow=""
log=$(mktemp)
slow_log=$(mktemp)

stop_all() {
    # The suite runs in its own process group: the group goes with every test it started.
    [ -n "$suite" ] && kill -TERM -- "-$suite" 2>/dev/null
    [ -n "$slow" ] && kill -TERM -- "-$slow" 2>/dev/null
    for pid in "${load[@]}"; do
        kill -TERM "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    suite=""
    slow=""
    load=()
    rm -f "$log" "$slow_log"
}
trap 'stop_all; echo "stopped"; exit 130' INT TERM
trap stop_all EXIT

echo "building the dev preset"
cmake --build --preset dev -j 4 > "$log" 2>&1 || { cat "$log"; echo "the build failed"; exit 1; }

echo "load: $cores busy loops; suite: ctest -j $cores, $runs runs"
for _ in $(seq 1 "$cores"); do
    (while :; do :; done) &
    load+=($!)
done

# One CTest run: a test that has finished its N runs frees its slot for the others, so the slowest
# test does not hold up each round. The tests at two frames a second (label "slow_frames") sleep
# through most of their minutes: they run in a CTest of their own beside it, as in CI, so that they
# hold none of its slots.
setsid ctest --preset dev -j "$cores" -LE slow_frames --repeat until-fail:"$runs" > "$log" 2>&1 &
suite=$!
setsid ctest --preset dev -j "$cores" -L slow_frames --repeat until-fail:"$runs" > "$slow_log" 2>&1 &
slow=$!
wait "$suite"
rc=$?
wait "$slow"
slow_rc=$?
suite=""
slow=""
cat "$slow_log" >> "$log"
[ "$rc" -eq 0 ] && rc=$slow_rc
elapsed=$(grep -a -o 'Total Test time (real) = *[0-9.]* sec' "$log" | grep -o '[0-9.]* sec' | sort -n | tail -1)
if [ "$rc" -eq 0 ]; then
    echo "every test passed $runs runs ($elapsed)"
    exit 0
fi
# The failing tests' own output (the preset prints it on failure), then their list.
grep -a -v -E '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed )' "$log" | sed 's/^/    /'
echo "FAILED: a test failed within $runs runs ($elapsed)"
exit 1
