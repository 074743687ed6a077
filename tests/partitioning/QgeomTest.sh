#!/usr/bin/env bash
# The geometry tool: solid shapes as Wavefront OBJ (counts of v/vt/vn/f lines, 1-based faces), a
# stored mesh in every storage form read back, and bad arguments and unreadable files refused.
set -u
qgeom=$1
source "$(dirname "$0")/QgeomTestSupport.sh"

# kind | arguments | vertices | triangles
while IFS="|" read -r kind args v t; do
    out=$("$qgeom" shape "$kind" $args --obj "$work/$kind.obj" 2>&1) || fail "qgeom shape $kind failed"
    grep -q "^$kind: $v vertices, $t triangles$" <<< "$out" || fail "$kind: wrong counts"
    [ "$(lines v "$work/$kind.obj")" = "$v" ] || fail "$kind: $v 'v' lines expected"
    [ "$(lines vt "$work/$kind.obj")" = "$v" ] || fail "$kind: $v 'vt' lines expected"
    [ "$(lines vn "$work/$kind.obj")" = "$v" ] || fail "$kind: $v 'vn' lines expected"
    [ "$(lines f "$work/$kind.obj")" = "$t" ] || fail "$kind: $t 'f' lines expected"
    # Faces index 1 to v.
    awk -v n="$v" '/^f /{for(i=2;i<=4;i++){split($i,a,"/"); if(a[1]<1||a[1]>n) exit 1}}' "$work/$kind.obj" \
        || fail "$kind: a face index outside 1..$v"
done <<'TABLE'
box|0 0 0 1 2 3|16|12
unitbox||16|12
sphere|1 16 12|194|384
sphere|1 0 0|5|6
icosahedron|2|12|20
cylinder|1 1 -1 100|198|192
tube|1 1 2|8|6
cone|1 0.5|17|30
disc|1 6|7|6
discfacing|1 1 1 8|9|8
TABLE

# Storage forms (triangles vertices) and file kind.
for case in "0 0 ob" "1 1 ot" "2 2 ob" "0 2 ot"; do
    set -- $case
    file="$work/sphere-$1-$2.$3"
    out=$("$qgeom" shape sphere 2 8 5 --mesh "$file" --forms "$1" "$2" 2>&1) || fail "storing with forms $1 $2"
    out=$("$qgeom" roundtrip "$file" 2>&1) || fail "roundtrip of forms $1 $2 ($3)"
    grep -q "42 vertices, 80 triangles" <<< "$out" || fail "roundtrip counts of forms $1 $2"
    grep -q "^round trip: same counts and triangles" <<< "$out" || fail "no round trip line"
done

out=$("$qgeom" shape nothing --obj "$work/x.obj" 2>&1) && fail "an unknown shape was accepted"
grep -q "unknown shape 'nothing'" <<< "$out" || fail "no message for the unknown shape"
out=$("$qgeom" shape sphere one --obj "$work/x.obj" 2>&1) && fail "a word was taken for a number"
printf 'not a mesh' > "$work/broken.ot"
out=$("$qgeom" roundtrip "$work/broken.ot" 2>&1) && fail "a broken file was read"
grep -q "holds no readable mesh" <<< "$out" || fail "no message for the broken file"
out=$("$qgeom" 2>&1) && fail "no command was accepted"
echo "qgeom: all checks passed"
