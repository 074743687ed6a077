#!/usr/bin/env bash
# The sample geometries as the program reads them: the geometry tool loads each cooked file through
# the geometry library and prints its meshes, materials and bounds. A truncated copy is refused,
# named, and replaced by the placeholder.
set -u
qgeom=$1
root=$2
source "$(dirname "$0")/../partitioning/QgeomTestSupport.sh"

out=$("$qgeom" info "$root" 'Meshes\Cube.ogeo' 'Meshes\Plane.ogeo' 'Meshes\Capsule.ogeo' 2>&1) || fail "info"
echo "$out"
for expected in \
    "Meshes\\Cube.ogeo: 1 meshes, bounds (-0.5 -0.5 -0.5) to (0.5 0.5 0.5)" \
    "mesh 'Cube': material Materials\\Lit.mat.ot, 36 Vx 12 Tri, layers uv1 tangent binormal" \
    "Meshes\\Plane.ogeo: 1 meshes, bounds (-2 0 -2) to (2 0 2)" \
    "mesh 'Plane': material Materials\\Unlit.mat.ot, 4 Vx 2 Tri" \
    "Meshes\\Capsule.ogeo: 1 meshes, bounds (-0.5 -1 -0.5) to (0.5 1 0.5)" \
    "mesh 'Capsule': material Materials\\Transparent.mat.ot"; do
    grep -qF "$expected" <<< "$out" || fail "expected: $expected"
done
grep -q "placeholder" <<< "$out" && fail "a sample loaded as a placeholder"

# A copy of the root whose cube is cut short.
mkdir -p "$work/Root"
cp -r "$root/Meshes" "$root/Materials" "$root/EngineSettings.ini" "$work/Root/"
head -c 600 "$root/Meshes/Cube.ogeo" > "$work/Root/Meshes/Cube.ogeo"
out=$("$qgeom" info "$work/Root" 'Meshes\Cube.ogeo' 2>&1); [ $? = 1 ] || fail "a truncated geometry is refused"
grep -q "ERROR.*Cube.ogeo" <<< "$out" || fail "the refusal names the file"
grep -qF "Meshes\\Cube.ogeo: placeholder, 1 meshes, bounds (-0.5 -0.5 -0.5) to (0.5 0.5 0.5)" <<< "$out" ||
    fail "the placeholder is the unit box"
out=$("$qgeom" info "$root" 2>&1); [ $? = 2 ] || fail "no geometry named"
echo "qgeom samples: passed"
