#!/usr/bin/env bash
# "qrsc cook" on a copy of the sample root without its _Cooking folder: every resource, the PNG
# textures among them, gets its cooked copy, and a second cook finds them all up to date. Run from
# data/.
set -u
qrsc=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    echo "--- qrsc output"
    echo "$out"
    exit 1
}

cp -r TiklinsResources "$work/" || { echo "FAIL: no sample root in $(pwd)"; exit 1; }
rm -rf "$work/TiklinsResources/_Cooking"
pngs=$(find "$work/TiklinsResources" -iname '*.png' | wc -l)
[ "$pngs" -gt 0 ] || { echo "FAIL: the sample root has no PNG"; exit 1; }

out=$("$qrsc" cook "$work/TiklinsResources" 2>&1) || fail "the clean cook failed"
grep -q "^textures cooked $pngs, up to date 0$" <<< "$out" || fail "not every one of the $pngs PNGs was cooked"
grep -q "^cooked [1-9][0-9]*, up to date $pngs, failed 0$" <<< "$out" || fail "no clean cook report"
for png in $(cd "$work/TiklinsResources" && find . -iname '*.png'); do
    [ -s "$work/TiklinsResources/_Cooking/${png#./}.Texture.gen" ] || fail "no cooked copy of $png"
done

out=$("$qrsc" cook "$work/TiklinsResources" 2>&1) || fail "the second cook failed"
grep -q "^textures cooked 0, up to date $pngs$" <<< "$out" || fail "the textures were cooked again"
grep -q "^cooked 0, up to date [1-9][0-9]*, failed 0$" <<< "$out" || fail "the second cook was not all up to date"
echo passed
