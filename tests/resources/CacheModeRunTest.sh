#!/usr/bin/env bash
# The sample root in cache mode: a plain copy of it ("cp -a", its PNGs then newer than their cooked
# copies) is cooked with "qrsc cook --list"; the archive folders are then removed, so that the
# program, run headless with "-usecache" and private user folders, has only "_Cooking",
# "UsedRscList.ot" and the root's own files. It must log every line the sample logs by itself and
# no GLSL error.
#
#   CacheModeRunTest.sh <program> <qrsc> <sample root>
set -u

program=$1
qrsc=$2
sample=$3
work=$(mktemp -d)
out="$work/out.txt"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$out" ] && { echo "--- output"; cat "$out"; }
    exit 1
}

root="$work/TiklinsResources"
cp -a "$sample" "$root" || fail "the sample root cannot be copied"
# Files copied after their cooked copies are newer than them, and are cooked again.
find "$root" -name '*.png' -not -path '*/_Cooking/*' -exec touch {} +
"$qrsc" cook "$root" --list > "$out" 2>&1 || fail "qrsc cook --list failed"
grep -q ', failed 0$' "$out" || fail "the cook reported failures"
[ -s "$root/UsedRscList.ot" ] || fail "no UsedRscList.ot"
# Cache mode reads no folder: only the cooked root's own files, the copies and the list stay.
find "$root" -mindepth 1 -maxdepth 1 -type d -not -name _Cooking -exec rm -rf {} +

ready=("sample: logic state alert" "sample: target destroyed" "sample: checkpoint B current"
    "sample: detector enter" "sample: mover entered" "Sample physics: the box rests on the ground"
    "Sample physics: the box slid down the ramp" "Sample physics: the box landed on the terrain"
    "Sample entity physics: the crate touched the plate" "camera: blend ended on SampleCameraB"
    "Sample camera: the orbit shortened in front of the wall" "Sample animation: the walk reached its last pose"
    "Sample entity animation: clip ended" "sample: hero arrived"
    # Two seconds of scene time past the last of them (the clip's end, at about 6.6 s), whatever
    # the frame rate: the program logs the time "-logtimeat=" names.
    "time mark at")

mkdir -p "$work/home" "$work/config" "$work/share" "$work/runtime"
chmod 700 "$work/runtime"
cd "$work" || fail "no work folder"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" XDG_RUNTIME_DIR="$work/runtime" \
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$program" -cmdline -skipmenus -usecache -logtimeat=9 > "$out" 2>&1 &
pid=$!
start=$SECONDS
while kill -0 "$pid" 2> /dev/null && [ $((SECONDS - start)) -lt 150 ]; do
    missing=0
    for line in "${ready[@]}"; do
        grep -q -- "$line" "$out" || { missing=1; break; }
    done
    [ "$missing" -eq 0 ] && break
    sleep 0.2
done
kill -INT "$pid" 2> /dev/null
wait "$pid"
rc=$?

grep -q "Resource database of .*: UsedRscList.ot" "$out" || fail "the program did not use the resource cache"
for line in "${ready[@]}"; do
    grep -q -- "$line" "$out" || fail "missing in cache mode: \"$line\""
done
grep "ERROR" "$out" | grep -qi "glsl" && fail "GLSL errors in cache mode"
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGINT"
echo "passed: $(grep -c '' "$root/UsedRscList.ot") list lines"
