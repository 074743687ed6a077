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
cooked=$(sed -n 's/^cooked \([0-9]*\), up to date 0, failed 0$/\1/p' <<< "$out")
[ -n "$cooked" ] && [ "$cooked" -gt "$pngs" ] || fail "no clean cook report with every one of the $pngs PNGs"
for png in $(cd "$work/TiklinsResources" && find . -iname '*.png'); do
    [ -s "$work/TiklinsResources/_Cooking/${png#./}.Texture.gen" ] || fail "no cooked copy of $png"
done

out=$("$qrsc" cook "$work/TiklinsResources" 2>&1) || fail "the second cook failed"
grep -q "^cooked 0, up to date $cooked, failed 0$" <<< "$out" || fail "the second cook was not all up to date"
echo passed
