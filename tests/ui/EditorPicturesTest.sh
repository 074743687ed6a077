#!/usr/bin/env bash
# Every editor picture the engine's sources name ("Editor\Icon\..." and "Editor\Ui\...", or the
# "Editor" archive with "Icon\..." or "Ui\...") is in the sample root, where qrsc mktextures makes
# it: a picture named in code and made by no tool would show as nothing.
#
#   EditorPicturesTest.sh <source folder> <resource root>
set -u
src=$1
root=$2
names=$( {
    grep -rhoE 'Editor\\\\?\\(Icon|Ui)\\\\?\\[A-Za-z0-9_.-]+\.png' "$src"
    grep -rhoE '"Editor"_qs, "(Icon|Ui)\\\\[A-Za-z0-9_.-]+\.png' "$src" | sed -E 's/^"Editor"_qs, "/Editor\\/'
} | sed -E 's/\\\\/\\/g' | sort -u)
count=0
missing=0
while read -r name; do
    [ -n "$name" ] || continue
    count=$((count + 1))
    file="$root/$(echo "$name" | tr '\\' '/')"
    if [ ! -f "$file" ]; then
        echo "missing: $name (no $file)"
        missing=$((missing + 1))
    fi
done <<< "$names"
[ "$count" -gt 50 ] || { echo "FAIL: only $count editor pictures found in $src"; exit 1; }
[ "$missing" -eq 0 ] || { echo "FAIL: $missing of the $count editor pictures named in the sources are in no sample root"; exit 1; }
echo "passed: $count editor pictures"
