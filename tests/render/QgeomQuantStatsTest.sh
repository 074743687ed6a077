#!/usr/bin/env bash
# The sample meshes refitted to 8 and 16 bits: each one's largest quantisation error stays within
# half a step (the ratio printed in brackets), give or take the float rounding of a level.
set -u
qgeom=$1
root=$2
source "$(dirname "$0")/../partitioning/QgeomTestSupport.sh"

out=$("$qgeom" quantstats "$root" 2>&1) || fail "quantstats"
echo "$out"
for mesh in Cube Plane Capsule SkinnedCapsule; do
    for bits in 8 16; do
        line=$(grep -F "Meshes\\$mesh.ogeo mesh '$mesh' $bits bits: largest error" <<< "$out") ||
            fail "no $bits-bit line for $mesh"
        grep -q "ABOVE HALF A STEP" <<< "$line" && fail "$mesh at $bits bits is above half a step"
        ratio=$(sed -n 's/.*(\([0-9.]*\))$/\1/p' <<< "$line")
        [ -n "$ratio" ] || fail "no ratio for $mesh at $bits bits"
        # Over half a step only by the float rounding of a level (thousandths of a step).
        awk -v r="$ratio" 'BEGIN { exit !(r < 1.01) }' || fail "$mesh at $bits bits: $ratio of half a step"
    done
done
# The capsule's curved surface is not on an 8-bit grid: its error is more than nothing.
grep -qF "mesh 'Capsule' 8 bits: largest error 0," <<< "$out" && fail "the capsule has a real error at 8 bits"
grep -qF "quantstats: 4 meshes, every error within half a step (and the float rounding of a level)" <<< "$out" || fail "the summary line"
echo "quantstats demo: passed"
