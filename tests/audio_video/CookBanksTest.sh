#!/usr/bin/env bash
# "qrsc cookbanks" on a small root: the sample's qCookingPlatforms.ini with a platform of its own
# whose banks sit in a "Desktop" folder beside the bank set. The cook copies the set and its banks
# below _Cooking (the banks beside the cooked set), a second cook finds it up to date, a newer bank
# is copied again, and a set naming a missing bank fails. Run from data/.
#
#   CookBanksTest.sh <qrsc>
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

root=$work/root
mkdir -p "$root/Audio/Bank/Desktop"
cp TiklinsResources/qCookingPlatforms.ini "$root/" || { echo "FAIL: no qCookingPlatforms.ini in the sample root"; exit 1; }
grep -q "FModBanksDir" "$root/qCookingPlatforms.ini" || { echo "FAIL: the sample ini names no banks folder"; exit 1; }
printf '[Test]\r\nFModBanksDir=Desktop\r\n' >> "$root/qCookingPlatforms.ini"
printf '[BANKSET]\r\nLOCSYMBOL=_EN_\r\nB=Master.bank\r\n' > "$root/Audio/Bank/Game.bankset"
cp TiklinsResources/Audio/Bank/Master.bank "$root/Audio/Bank/Desktop/" || { echo "FAIL: no sample bank"; exit 1; }

out=$("$qrsc" cookbanks "$root" Test 2>&1) || fail "the cook failed"
grep -q "^bank sets cooked 1, up to date 0, failed 0$" <<< "$out" || fail "no report of one cooked bank set"
cmp -s "$root/Audio/Bank/Game.bankset" "$root/_Cooking/Audio/Bank/Game.bankset" || fail "the bank set was not copied"
cmp -s "$root/Audio/Bank/Desktop/Master.bank" "$root/_Cooking/Audio/Bank/Master.bank" || fail "the bank was not copied from the platform's folder"

out=$("$qrsc" cookbanks "$root" Test 2>&1) || fail "the second cook failed"
grep -q "^bank sets cooked 0, up to date 1, failed 0$" <<< "$out" || fail "the second cook was not up to date"

printf '[Bank]\r\n[bus:/Other]\r\n' > "$root/Audio/Bank/Desktop/Master.bank"
out=$("$qrsc" cookbanks "$root" Test 2>&1) || fail "the cook of a newer bank failed"
grep -q "^bank sets cooked 1, up to date 0, failed 0$" <<< "$out" || fail "a newer bank was not cooked again"
cmp -s "$root/Audio/Bank/Desktop/Master.bank" "$root/_Cooking/Audio/Bank/Master.bank" || fail "the newer bank was not copied"

printf '[BANKSET]\r\nB=Gone.bank\r\n' > "$root/Audio/Bank/Broken.bankset"
out=$("$qrsc" cookbanks "$root" Test 2>&1) && fail "a bank set naming a missing bank cooked"
grep -q "failed 1$" <<< "$out" || fail "the missing bank was not reported"
echo passed
