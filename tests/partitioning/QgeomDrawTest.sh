#!/usr/bin/env bash
# The geometry tool's drawing: each maths shape drawn as its debug view draws it, through the wire
# builders, written as OBJ lines whose count is the shape's; bad sizes and arguments are refused.
set -u
qgeom=$1
source "$(dirname "$0")/QgeomTestSupport.sh"
# Every "l" element names two written vertices.
lines_in_range() { awk -v n="$(lines v "$1")" '/^l /{if($2<1||$2>n||$3<1||$3>n) exit 1}' "$1"; }

# lines, kind, sizes: a box's 12 edges; a sphere of 16 segments and 8 rings; a capped cylinder of
# 16 segments and 4 rings; a cone's 8 spokes and its 16-segment rim; a capsule of 16 segments and
# 4 rings; a spline's 39 joins, 39 direction lines and 4 handle spheres; 4 x 4 and 3 x 2 grids.
while read -r expected kind sizes; do
    out=$("$qgeom" draw "$kind" $sizes --obj "$work/$kind.obj" 2>&1) || fail "draw $kind $sizes"
    [ "$(lines l "$work/$kind.obj")" = "$expected" ] || fail "$kind $sizes: $(lines l "$work/$kind.obj") lines, not $expected"
    [ "$(lines v "$work/$kind.obj")" = $((expected * 2)) ] || fail "$kind: vertex count"
    lines_in_range "$work/$kind.obj" || fail "$kind: a line outside the vertices"
done <<'CASES'
12 box 1 2 3
240 sphere 1.5
128 cylinder 1 2
24 cone 0.5 1
224 capsule 0.5 1
1038 spline
40 heightmap 4 4 1
17 heightmap 3 2 0.5
CASES

# Sizes taken: the box 2 x 4 x 6 drawn above reaches x = 1 and y = -2.
grep -q "^v 1 -2 " "$work/box.obj" || fail "box corner"

# Refusals: exit 2 for usage, 1 when the file cannot be written.
out=$("$qgeom" draw box nan --obj "$work/x.obj" 2>&1); [ $? = 2 ] || fail "a size that is not a number"
out=$("$qgeom" draw sphere 1e40 --obj "$work/x.obj" 2>&1); [ $? = 2 ] || fail "a size out of range"
out=$("$qgeom" draw sphere 1 2 --obj "$work/x.obj" 2>&1); [ $? = 2 ] || fail "too many sizes"
out=$("$qgeom" draw torus --obj "$work/x.obj" 2>&1); [ $? = 2 ] || fail "unknown kind"
out=$("$qgeom" draw box 2>&1); [ $? = 2 ] || fail "no output file"
out=$("$qgeom" draw box --obj "$work/missing/x.obj" 2>&1); [ $? = 1 ] && grep -q "missing/x.obj" <<< "$out" || fail "unwritable file"
echo "qgeom draw: passed"
