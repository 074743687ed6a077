#!/usr/bin/env bash
# The light-map bake of the sample cube on the sample plane: the geometry tool writes page 0 as
# PNG; read back, the cube's lit side is brighter than its unlit side, the plane is darker in the
# cube's shadow than in the open, and every lumel written is opaque (the rest of the page clear).
set -u
qgeom=$1
source "$(dirname "$0")/../partitioning/QgeomTestSupport.sh"

# The second bake, whose bytes must repeat the first's, runs beside it: each is one thread's work.
"$qgeom" bake "$work/again.png" --lumel 0.1 > /dev/null 2>&1 &
again=$!
# A check failing before it ends stops it.
trap '[ -n "$again" ] && kill "$again" 2> /dev/null; rm -rf "$work"' EXIT
out=$("$qgeom" bake "$work/page0.png" --lumel 0.1 2>&1) || fail "bake"
echo "$out"
[ -s "$work/page0.png" ] || fail "no page written"
grep -q "^bake: 2 objects" <<< "$out" || fail "two objects baked"
grep -q "^object cube: page 0 at" <<< "$out" || fail "the cube is on page 0"
grep -q "^object plane: page 0 at" <<< "$out" || fail "the plane is on page 0"
lumels=$(sed -n 's/^bake: .* with \([0-9]*\) lumels$/\1/p' <<< "$out")
[ -n "$lumels" ] && [ "$lumels" -gt 1000 ] || fail "page 0 holds the lumels"

probe() { sed -n "s/^probe $1 \([0-9]*\) \([0-9]*\)$/\1 \2/p" <<< "$out"; }
read -r lit_x lit_y <<< "$(probe lit)"
read -r unlit_x unlit_y <<< "$(probe unlit)"
read -r shadow_x shadow_y <<< "$(probe shadow)"
read -r open_x open_y <<< "$(probe open)"
[ -n "${open_y:-}" ] || fail "four probes"

out=$("$qgeom" pixels "$work/page0.png" "$lit_x" "$lit_y" "$unlit_x" "$unlit_y" "$shadow_x" "$shadow_y" \
    "$open_x" "$open_y" 2>&1) || fail "pixels"
echo "$out"
grep -q ": 1024 x 1024, alpha $lumels opaque [0-9]* clear 0 other$" <<< "$out" ||
    fail "every lumel opaque, nothing else drawn"
# Brightness: the sum of red, green and blue.
value() { sed -n "s/^pixel $1 $2: \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\)$/\1 \2 \3 \4/p" <<< "$out"; }
brightness() { read -r r g b a <<< "$(value "$1" "$2")"; [ "$a" = 255 ] || fail "probe ($1, $2) opaque"; echo $((r + g + b)); }
lit=$(brightness "$lit_x" "$lit_y")
unlit=$(brightness "$unlit_x" "$unlit_y")
shadow=$(brightness "$shadow_x" "$shadow_y")
open=$(brightness "$open_x" "$open_y")
echo "lit $lit unlit $unlit shadow $shadow open $open"
[ "$lit" -gt $((unlit + 100)) ] || fail "the lit side ($lit) is brighter than the unlit one ($unlit)"
[ "$open" -gt $((shadow + 100)) ] || fail "the plane in the cube's shadow ($shadow) is darker than in the open ($open)"

# The second bake writes the same bytes.
rc=0
wait "$again" || rc=$?
again=""
[ "$rc" -eq 0 ] || fail "second bake"
cmp -s "$work/page0.png" "$work/again.png" || fail "bakes repeat exactly"

# Bad usage and an unwritable output.
out=$("$qgeom" bake 2>&1); [ $? = 2 ] || fail "no output named"
out=$("$qgeom" bake "$work/x.png" --lumel 0 2>&1); [ $? = 2 ] || fail "a lumel size of 0 is refused"
out=$("$qgeom" bake "$work/missing/x.png" --lumel 0.5 2>&1); [ $? = 1 ] || fail "an unwritable page fails"
grep -q "missing/x.png could not be written" <<< "$out" || fail "the failure names the file"
out=$("$qgeom" pixels "$work/nothing.png" 2>&1); [ $? = 1 ] || fail "a missing image fails"
echo "qgeom bake: passed"
