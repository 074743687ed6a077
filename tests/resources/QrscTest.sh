#!/usr/bin/env bash
# The resource tool on the sample root, run from data/ as the program is: its roots, the override
# pairs it reads, the archives and files of the database, the error of a cache run without
# UsedRscList.ot, the cook of damaged roots and the text families mklang makes from a table.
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
# The render defaults' wireframe material is part of the sample data.
grep -q '^  Materials\\default_wireframe.mat.ot -> .*\\samples\\Materials\\default_wireframe.mat.ot$' <<< "$out" ||
    fail "no wireframe material in the samples archive"

out=$("$qrsc" list -usecache 2>&1) && fail "a cache run without UsedRscList.ot succeeded"
grep -q 'UsedRscList.ot cannot be read' <<< "$out" || fail "no error naming UsedRscList.ot"
out=$("$qrsc" sku 2>&1) || fail "qrsc sku failed"
grep -q '^running SKU: Tiklins_Linux$' <<< "$out" || fail "the running SKU is not the sample label's"
grep -q '^  distributions: Windows NoDRM, ' <<< "$out" || fail "the Windows distribution is not NoDRM"
grep -q '^mastering section: application Tiklins$' <<< "$out" || fail "the sample Mastering section is not read"
grep -q '^  group Tiklins_Linux$' <<< "$out" || fail "the sample SKU group is not labelled"
grep -q '^  SKU Tiklins_Linux: Tiklins_Linux$' <<< "$out" || fail "the sample SKU is not shown"
grep -q '^  define TIKLINS_LINUX: Linux - All products$' <<< "$out" || fail "the sample filter is not labelled"

# mkdata: writes the section into a root, keeps the file's other sections, rewrites nothing that
# is up to date and never replaces a file it cannot read.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%s\n' '//QPROJECT qCTextSaver' '//V1.15' '//FLAGS=0' '*Classes=4' \
    '*Class0=qISerializable[1941868](1.0)' '*Class1=qIApplicationSettingsSection[1941778](1.0)<[1941868]' \
    '*Class2=qCApplicationSettings[1941779](1.0)<[1941868]' \
    '*Class3=qCResourceApplicationSettingsSection[1941661](1.0)<[1941778]' '*Objects=1' '*SingleObject0=C3' \
    'SingleObject0=C3' '{' 'm_poSettings=MAIN' 's|m_sName=Resources' '}' \
    'Object=C2' '{' 'u|Vector.Length=1' 'u|Vector[0]=1941661' 'u|Vector.Length=1' 'Vector[0]=&0' '}' \
    > "$tmp/ApplicationSettings.ot"
out=$("$qrsc" mkdata "$tmp" 2>&1) || fail "qrsc mkdata failed"
grep -q ': written$' <<< "$out" || fail "mkdata did not write the file"
grep -q '^s|m_sName=Resources' "$tmp/ApplicationSettings.ot" || fail "mkdata dropped the Resources section"
grep -c 'b|m_bActive=0' "$tmp/DebugDrawFlags.ot" | grep -qx 3 || fail "mkdata did not store the three sample flags off"
cmp -s "$tmp/ApplicationSettings.ot" TiklinsResources/ApplicationSettings.ot && fail "the other section is not kept"
out=$("$qrsc" mkdata "$PWD/TiklinsResources" 2>&1) || fail "qrsc mkdata on the sample root failed"
grep -q ': up to date$' <<< "$out" || fail "mkdata rewrote the sample file"
echo 'not an object file' > "$tmp/ApplicationSettings.ot"
out=$("$qrsc" mkdata "$tmp" 2>&1) && fail "mkdata replaced a file it could not read"
grep -q 'ApplicationSettings.ot: kept as it is' <<< "$out" || fail "no error naming the unreadable file"
grep -q '^not an object file$' "$tmp/ApplicationSettings.ot" || fail "the unreadable file was changed"

out=$("$qrsc" version 2>&1) || fail "qrsc version failed"
grep -Eq '^[^ ]*\.[0-9]+  Master' <<< "$out" || fail "no version text"

out=$("$qrsc" load 'Texts\Hello.txt' 'Nowhere\A.txt' 'Texts\..\..\x.txt' 2>&1) || fail "qrsc load failed"
grep -q '^Texts\\Hello.txt: missing, load done, flags 0x1$' <<< "$out" || fail "a text resource has no loader: missing"
grep -q '^Nowhere\\A.txt: default, flags 0x0$' <<< "$out" || fail "an unknown archive gives the placeholder"
grep -q 'leaves the resource folders' <<< "$out" || fail "an escaping path is not reported"
out=$("$qrsc" dump 'Texts\Hello.txt' 2>&1) || fail "qrsc dump failed"
grep -q '^F/D;Type;Path;Refs;Ram;VRam;Info;DbgName;$' <<< "$out" || fail "no dump header"
grep -Eq '^FILE;[^;]+;Texts\\Hello.txt;1;[0-9]+;0;;;$' <<< "$out" || fail "no dump line of the loaded text"

# A root without levels cooks nothing and, with --list, gets an empty list; a missing root fails.
root=$(mktemp -d)
trap 'rm -rf "$tmp" "$root"' EXIT
mkdir -p "$root/Levels/Test"
out=$("$qrsc" cook "$root" --list 2>&1) || fail "qrsc cook failed"
grep -q '^cooked 0, up to date 0, failed 0$' <<< "$out" || fail "no cook report"
[ -f "$root/UsedRscList.ot" ] || fail "--list wrote no UsedRscList.ot"
out=$("$qrsc" cook "$root/None" 2>&1) && fail "a missing root was cooked"

# Damaged roots end: a pipe in place of a level is refused and named, folder links up the tree are
# followed once and named; neither stops the cook (a time limit tells a hang).
mkfifo "$root/Levels/Test/Pipe.level.ot"
ln -s . "$root/Levels/Test/loop"
ln -s .. "$root/Levels/Test/up"
out=$(timeout 60 "$qrsc" cook "$root" 2>&1)
[ $? -eq 124 ] && fail "qrsc cook hung on a pipe or a folder link"
grep -q 'Pipe.level.ot is not a regular file' <<< "$out" || fail "the pipe is not named"
grep -q 'loop leads to a folder listed already' <<< "$out" || fail "the folder link is not named"

# A table of sentences becomes a text's family: version 2, or version 3 with the "Cooked" flag; a
# line without three fields is refused with its number.
printf 'id,EN,FR\nYes,Yes,Oui\n"No, thanks","No, thanks","Non, merci"\n' > "$root/Table.csv"
"$qrsc" mklang "$root/Table.csv" "$root/Texts/Table.csv" > /dev/null || fail "qrsc mklang failed"
"$qrsc" mklang "$root/Table.csv" "$root/Texts/Cooked.csv" --cooked > /dev/null || fail "qrsc mklang --cooked failed"
for suffix in "" .LangRAW .LangEN .LangFR; do
    [ "$(od -An -tu4 -N4 "$root/Texts/Table.csv$suffix" | tr -d ' ')" = 2 ] || fail "Table.csv$suffix is not version 2"
    [ "$(od -An -tu4 -N4 "$root/Texts/Cooked.csv$suffix" | tr -d ' ')" = 3 ] || fail "Cooked.csv$suffix is not version 3"
    grep -q Cooked "$root/Texts/Cooked.csv$suffix" || fail "Cooked.csv$suffix has no cooked flag"
done
grep -q 'Non, merci' "$root/Texts/Table.csv.LangFR" || fail "the quoted French field is not whole"
printf 'Two,fields\n' > "$root/Bad.csv"
out=$("$qrsc" mklang "$root/Bad.csv" "$root/Texts/Bad.csv" 2>&1) && fail "a two-field line was taken"
grep -q 'Bad.csv:1: wanted id, English, French' <<< "$out" || fail "the bad line is not named"
echo passed
