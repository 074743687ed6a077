#!/usr/bin/env bash
# The geometry tool's algorithm commands: triangulation, convex hull and simplification write
# Wavefront OBJ whose faces name written vertices; bad files and arguments are refused.
set -u
qgeom=$1
source "$(dirname "$0")/QgeomTestSupport.sh"
faces_in_range() { awk -v n="$(lines v "$1")" '/^f /{for(i=2;i<=4;i++) if($i<1||$i>n) exit 1}' "$1"; }

# A square with a square hole: 8 triangles over the 8 points.
printf '# outline\n0 0\n4 0\n4 4\n0 4\n\n1 1\n1 3\n3 3\n3 1\n' > "$work/rings.txt"
out=$("$qgeom" triangulate "$work/rings.txt" --obj "$work/rings.obj" 2>&1) || fail "triangulate"
[ "$(lines v "$work/rings.obj")" = 8 ] && [ "$(lines f "$work/rings.obj")" = 8 ] || fail "triangulate counts"
faces_in_range "$work/rings.obj" || fail "triangulate: a face outside the vertices"

# A cube's corners, its centre and a repeated corner: 12 triangles over 8 vertices.
printf '0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n0.5 0.5 0.5\n1 1 1\n' > "$work/points.txt"
for precision in "" --double; do
    out=$("$qgeom" hull "$work/points.txt" $precision --obj "$work/hull.obj" 2>&1) || fail "hull $precision"
    [ "$(lines v "$work/hull.obj")" = 8 ] && [ "$(lines f "$work/hull.obj")" = 12 ] || fail "hull counts $precision"
    faces_in_range "$work/hull.obj" || fail "hull: a face outside the vertices"
done

# A 20 x 20 bumpy grid (800 triangles) to a quarter, from OBJ and from a stored mesh.
awk 'BEGIN { n = 20
    for (z = 0; z <= n; z++) for (x = 0; x <= n; x++) printf "v %d %.4f %d\n", x, sin(x * 0.4) * cos(z * 0.3), z
    for (z = 0; z < n; z++) for (x = 0; x < n; x++) { a = z * (n + 1) + x + 1; c = a + n + 1
        printf "f %d %d %d\nf %d %d %d\n", a, c, a + 1, a + 1, c, c + 1 } }' > "$work/grid.obj"
out=$("$qgeom" simplify "$work/grid.obj" 0.25 --obj "$work/simple.obj" 2>&1) || fail "simplify obj"
[ "$(lines f "$work/simple.obj")" -le 200 ] && [ "$(lines f "$work/simple.obj")" -gt 0 ] || fail "simplify: not at its target"
faces_in_range "$work/simple.obj" || fail "simplify: a face outside the vertices"
out=$("$qgeom" shape sphere 1 16 12 --mesh "$work/sphere.ob" 2>&1) || fail "storing a sphere"
out=$("$qgeom" simplify "$work/sphere.ob" 0.5 --obj "$work/sphere.obj" 2>&1) || fail "simplify stored mesh"
[ "$(lines f "$work/sphere.obj")" -le 192 ] || fail "simplify stored mesh: not at its target"

# Refusals: exit 1 with the file named, or 2 for usage.
printf '1 2\n' > "$work/bad.txt"
out=$("$qgeom" hull "$work/bad.txt" 2>&1); [ $? = 1 ] && grep -q "bad.txt\" line 1" <<< "$out" || fail "short line"
out=$("$qgeom" triangulate "$work/missing.txt" 2>&1); [ $? = 1 ] && grep -q "missing.txt" <<< "$out" || fail "missing file"
printf 'v 0 0 0\nf 1 2 3\n' > "$work/bad.obj"
out=$("$qgeom" simplify "$work/bad.obj" 0.5 2>&1); [ $? = 1 ] && grep -q "bad.obj\" line 2" <<< "$out" || fail "bad face"
out=$("$qgeom" simplify "$work/grid.obj" 2>&1); [ $? = 2 ] || fail "missing ratio"
out=$("$qgeom" simplify "$work/grid.obj" 1.5 2>&1); [ $? = 2 ] || fail "ratio above 1"
out=$("$qgeom" hull 2>&1); [ $? = 2 ] || fail "no points file"
echo "qgeom algorithms: passed"
