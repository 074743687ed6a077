#!/usr/bin/env bash
# "qrsc meta": the registry dump is one sorted row a line, the same on every run, and holds the
# classes, enumerations, values and members of the whole program.
set -u
qrsc=$1

fail() {
    echo "FAIL: $*"
    exit 1
}

first=$(mktemp) second=$(mktemp)
trap 'rm -f "$first" "$second"' EXIT
"$qrsc" meta > "$first" 2>/dev/null || fail "qrsc meta failed"
"$qrsc" meta > "$second" 2>/dev/null || fail "qrsc meta failed the second time"
cmp -s "$first" "$second" || fail "two runs wrote different rows"
LC_ALL=C sort -c "$first" || fail "the rows are not sorted"
rows=$(wc -l < "$first")
[ "$rows" -gt 3000 ] || fail "only $rows rows"
for kind in class member enum value; do
    grep -q "^$kind"$'\t' "$first" || fail "no $kind row"
done
echo "qrsc meta: $rows rows"
