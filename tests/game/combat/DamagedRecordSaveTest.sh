#!/usr/bin/env bash
# A save slot whose file holds one damaged record, read by the program, on a 356 x 200 virtual X
# screen with private user folders. Slot 1's file is the image the corruption save test writes (a
# progression record at Hard with 1 h 2 min played, two cleared zones and a lever; the zone
# "SampleZone" with its flower count over the limit and the checksum matching). At start the slot
# reads: one error names the save, the record and its zone, which loads uncleansed; the slot counts
# as used, no backup is read or written and the file is not rewritten; the Load menu shows slot 1's
# summary from its progression record.
#
#   DamagedRecordSaveTest.sh <program> <slot image>
set -u

if [ -z "${Q_DAMAGED_RECORD_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_DAMAGED_RECORD_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
image=$2

. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

slot_file="$XDG_DATA_HOME/Tiklins/GameSave_1.ob"
mkdir -p "$(dirname "$slot_file")"
cp "$image" "$slot_file" || fail "no slot image at $image"

start_switches=""
start_program "$program"
wait_for "Game state pushed: qCEngagementGs"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
grep -q "Root: player data: 1 of 3 save slots in use" "$out" || fail "slot 1 was not read as used"
record_error="GameSave_1.*the corruption controller record 'Controller' of '.*SampleZone' .* is damaged: the zone loads uncleansed with no flowers counted; the rest of the save loads"
grep -q "$record_error" "$out" || fail "the damaged record was not named"
grep -q "could not be read" "$out" && fail "the slot was refused for one damaged record"
cmp -s "$slot_file" "$image" || fail "reading the slot wrote its file"
[ -e "${slot_file%.ob}.BACKUP.ob" ] && fail "a backup copy was written"

# The Load menu: slot 1's summary comes from its progression record.
press_until Down grep -q "Main menu: row MAIN_BT_LOAD selected" "$out" || fail "Down did not select Load"
press_until Return grep -q "Save menu: opened for loading" "$out" || fail "Return on Load did not open the save slots"
summary=$(grep "Save menu: slot 1: " "$out" | tail -1)
echo "$summary" | grep -q "Hard, 0 %, 1 h 2 min (3725.0 s played)" || fail "slot 1's summary is not its record's ($summary)"
[ "$(grep -c "ERROR" "$out")" -eq 1 ] || fail "errors besides the damaged record's were logged"
stop_program
echo "passed: slot 1 read with its damaged record reset alone ($summary)"
