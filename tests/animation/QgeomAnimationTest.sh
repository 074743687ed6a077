#!/usr/bin/env bash
# The sample skeleton and animations through the geometry tool: bone positions of a sampled pose
# (text sources, the quantised copy and the cooked binary copies agree), then a cross-fade from
# Idle to Walk with its replacement notice, Walk's event and its end notice. A cut animation file
# is refused, named.
set -u
qgeom=$1
root=$2
source "$(dirname "$0")/../partitioning/QgeomTestSupport.sh"
anims=$root/Animations
cooked=$root/_Cooking/Animations
skeleton=$anims/Sample.skel.ot

walk="Root 0.000 0.050 0.000
rig:Spine 0.000 1.050 0.000
Tip 0.000 1.990 0.342"
for file in "$anims/Walk.anim.ot" "$anims/WalkF2A2.anim.ot" "$cooked/Walk.anim.ot.Animation.gen" \
    "$cooked/WalkF2A2.anim.ot.Animation.gen"; do
    out=$("$qgeom" animpose "$skeleton" "$file" 0.25 2>&1) || fail "animpose $file"
    [ "$out" = "$walk" ] || fail "Walk at 0.25 s from $file"
done

# Run carries the root 3 units along +Z in 0.6 s.
out=$("$qgeom" animpose "$skeleton" "$cooked/Run.anim.ot.Animation.gen" 0.3 2>&1) || fail "animpose Run"
grep -qx "Root 0.000 0.000 1.500" <<< "$out" || fail "Run's root at 0.3 s"

out=$("$qgeom" animplay "$skeleton" "$anims/Idle.anim.ot" "$anims/Walk.anim.ot" 0.3 2>&1) || fail "animplay"
expected="0.5 state Idle at 0.40 reason 1
0.9 event Walk at 0.50
1.4 state Walk at 1.00 reason 0"
[ "$out" = "$expected" ] || fail "the notices of the cross-fade"

head -c 300 "$cooked/Walk.anim.ot.Animation.gen" > "$work/Cut.anim.gen"
out=$("$qgeom" animpose "$skeleton" "$work/Cut.anim.gen" 0.25 2>&1); [ $? = 1 ] || fail "a cut animation is refused"
grep -q "Cut.anim.gen" <<< "$out" || fail "the refusal names the file"
out=$("$qgeom" animpose "$skeleton" "$anims/Walk.anim.ot" soon 2>&1); [ $? = 2 ] || fail "a time that is no number"
# The skinned capsule carries the sample skeleton and its skinning layer.
out=$("$qgeom" info "$root" 'Meshes\SkinnedCapsule.ogeo' 2>&1) || fail "info of the skinned capsule"
grep -qF "Meshes\SkinnedCapsule.ogeo: 1 meshes, bounds (-0.3 0 -0.3) to (0.3 2 0.3), 0 locators, 3 bones" <<< "$out" ||
    fail "the skinned capsule's bounds and bones"
grep -q "layers.*skinning" <<< "$out" || fail "the skinned capsule's skinning layer"
echo "qgeom animation: passed"
