#!/usr/bin/env bash
# The geometry tool's mesh operations: smooth normals and vertex welding write Wavefront OBJ; bad
# files and arguments are refused.
set -u
qgeom=$1
source "$(dirname "$0")/QgeomTestSupport.sh"

# A unit quad in the xz plane written as two triangles of their own (6 vertices, 2 repeated).
printf 'v 0 0 0\nv 0 0 1\nv 1 0 1\nv 1 0 1\nv 1 0 0\nv 0 0 0\nf 1 2 3\nf 4 5 6\n' > "$work/quad.obj"
out=$("$qgeom" normals "$work/quad.obj" "$work/normals.obj" 2>&1) || fail "normals"
[ "$(lines vn "$work/normals.obj")" = 6 ] || fail "normals: one per vertex"
[ "$(grep -c '^vn 0 1 0$' "$work/normals.obj")" = 6 ] || fail "normals: the quad faces up"
out=$("$qgeom" weld "$work/quad.obj" "$work/welded.obj" 2>&1) || fail "weld"
grep -q "2 vertices removed, 4 left" <<< "$out" || fail "weld: report"
[ "$(lines v "$work/welded.obj")" = 4 ] && [ "$(lines f "$work/welded.obj")" = 2 ] || fail "weld counts"
grep -q '^f 3/3/3 4/4/4 1/1/1$' "$work/welded.obj" || fail "weld: second face remapped"

# A stored mesh as input.
out=$("$qgeom" shape sphere 1 8 6 --mesh "$work/sphere.ob" 2>&1) || fail "storing a sphere"
out=$("$qgeom" weld "$work/sphere.ob" "$work/sphere.obj" 2>&1) || fail "weld stored mesh"

# Refusals: exit 1 with the file named, or 2 for usage.
out=$("$qgeom" normals "$work/missing.obj" "$work/x.obj" 2>&1); [ $? = 1 ] && grep -q "missing.obj" <<< "$out" || fail "missing file"
out=$("$qgeom" weld "$work/quad.obj" "$work/nodir/x.obj" 2>&1); [ $? = 1 ] && grep -q "nodir/x.obj" <<< "$out" || fail "unwritable output"
out=$("$qgeom" weld "$work/quad.obj" 2>&1); [ $? = 2 ] || fail "no output named"
echo "qgeom mesh operations: passed"
