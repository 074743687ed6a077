#!/usr/bin/env bash
# The settings' music volume as a player hears it, recorded by SDL's disk audio driver from the
# program's normal start on a virtual X display, with private user folders. The settings profile
# ("qrsc settings") starts the music volume at 0.1: the title menu's music is heard. In the settings
# menu's sound page Left on the music row turns it down a step at a time to 0, and from then on the
# recording is silent (the menu music plays on, unheard). The spans are cut from the recording where
# the log said (the recording's length when the line came), the mixer's lead and the log's lag
# inside them.
#
#   MusicVolumeRunTest.sh <program> <audio_gap_check> <audio_peak_check> <qrsc>
set -u

if [ -z "${Q_MUSIC_VOLUME_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_MUSIC_VOLUME_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
gap_check=$2
peak_check=$3
qrsc=$4

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
. "$(dirname "$0")/DiskRecordingSupport.sh"

press() {
    hold_key_until "$1" grep -q -- "$2" "$out" || fail "$1 did not lead to '$2'"
    wait_game_time 0
}
row_is() {
    grep "Main menu: row .* selected" "$out" | tail -1 | grep -q -- "row $1 selected"
}
page_is() {
    grep "Settings menu: page [0-9]*$" "$out" | tail -1 | grep -q -- "page $1$"
}
music_at="FMOD audio module: vca:/MUSIQUE at volume"

"$qrsc" settings music=0.1 > /dev/null || fail "qrsc could not write the settings profile"
start_switches=""
start_program "$program"
wait_for "$music_at 0.10"
wait_for "Game state pushed: qCEngagementGs"
press space "Main menu: shown"
heard=$(recorded)
wait_game_time 3
step_key_until Down 0 0.3 row_is MAIN_BT_SETTINGS || fail "Down did not select the Settings row"
press Return "Settings menu: opened (title menu)"
unheard=$(recorded)
# Taps, each checked before the next: a key held until the log shows the page repeats on a loaded
# machine and turns one page too many.
step_key_until Next 0 0.3 page_is 1 || fail "Next did not turn to page 1"
step_key_until Down 0 0.3 grep -q -- "Settings menu: page 1 row 1 focused" "$out" || fail "Down did not focus page 1's row 1"
# Each tap moves the gauge a step; a held key repeats.
step_key_until Left 0 0.3 grep -q -- "$music_at 0.00" "$out" || fail "Left did not turn the music down to 0"
# A few frames on, the mixer has taken the volume at any frame rate.
wait_game_time 0.5
silenced=$(recorded)
wait_game_time 3
ended=$(recorded)
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
read -r from to <<< "$(awk -v f="$heard" -v t="$unheard" 'BEGIN { printf "%.3f %.3f", f + 0.3, t - 0.4 }')"
result=$("$gap_check" "$recording" "$from" 10 "$to" 2>&1) || fail "the menu music at 0.1 ($from s to $to s): $result"
echo "the menu music at 0.1: $result"
read -r from to <<< "$(awk -v f="$silenced" -v t="$ended" 'BEGIN { printf "%.3f %.3f", f + 0.5, t }')"
result=$("$peak_check" "$recording" "$from" "$to" 0.0001 2>&1) || fail "the menu music at 0 ($from s to $to s): $result"
echo "the menu music at 0: $result"
echo "passed: the settings' music volume at 0 silences the menu music"
