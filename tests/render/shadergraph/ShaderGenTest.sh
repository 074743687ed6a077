#!/usr/bin/env bash
# The resource tool writes the sample "Tint" graph through a file node into the sample pixel
# template; the text must be the expected one kept beside this script. Run from data/.
set -u
qrsc=$1
expected=$(dirname "$0")/Tint.expected.txt
out=$("$qrsc" shadergen 'Test\Tint' ShaderGraph_Template.pxt 2>&1) || { echo "FAIL: qrsc shadergen failed"; echo "$out"; exit 1; }
if ! diff <(printf '%s\n' "$out") "$expected"; then
    echo "FAIL: the generated text differs from $expected"
    exit 1
fi
out=$("$qrsc" shadergen 'Test\Missing' ShaderGraph_Template.pxt 2>&1) && { echo "FAIL: a missing graph succeeded"; exit 1; }
grep -q 'not found' <<< "$out" || { echo "FAIL: no error naming the missing graph"; echo "$out"; exit 1; }
echo "shadergen: Tint as expected"
