#!/usr/bin/env bash
# The resource tool on the sample root, run from data/ as the program is: its roots, the override
# pairs it reads, the archives and files of the database, and the error of a cache run without
# UsedRscList.ot.
set -u
qrsc=$1

fail() {
    echo "FAIL: $*"
    echo "--- output"
    echo "$out"
    exit 1
}

out=$("$qrsc" roots -override@Texts@Ui 2>&1) || fail "qrsc roots failed"
grep -q '^root: .*\\data\\TiklinsResources\\$' <<< "$out" || fail "the root is not data/TiklinsResources"
grep -q '^common root: .*\\data\\CommonResources$' <<< "$out" || fail "no common root beside it"
grep -q '^override: Texts overrides Ui$' <<< "$out" || fail "the override pair is not shown"

out=$("$qrsc" list 2>&1) || fail "qrsc list failed"
grep -q '^mode: folders$' <<< "$out" || fail "not built from the folders"
for archive in Levels Texts Ui 'shaders (@)'; do
    grep -q "^archive $archive: " <<< "$out" || fail "archive $archive missing"
done
grep -q '^  Test\\ReadMe.txt -> .*\\Levels\\Test\\ReadMe.txt$' <<< "$out" || fail "no entry of Levels"
grep -q '^  Hello.txt -> ' <<< "$out" || fail "no entry of Texts"

out=$("$qrsc" list -usecache 2>&1) && fail "a cache run without UsedRscList.ot succeeded"
grep -q 'UsedRscList.ot cannot be read' <<< "$out" || fail "no error naming UsedRscList.ot"
out=$("$qrsc" sku 2>&1) || fail "qrsc sku failed"
grep -q '^running SKU: Tiklins_Linux$' <<< "$out" || fail "the running SKU is not the sample label's"
grep -q '^  distributions: Windows NoDRM, ' <<< "$out" || fail "the Windows distribution is not NoDRM"
echo passed
