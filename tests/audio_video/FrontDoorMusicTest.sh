#!/usr/bin/env bash
# The front door's music as a player hears it, recorded by SDL's disk audio driver from the
# program's normal start on a virtual X display, with private user folders, in two runs:
# - every frame slowed to 300 ms ("-framedelay=0.3"): each splash video's sound track, from its
#   video shown to its video closed, and the menu music from the boot loading screen's end (the
#   loading music during the data's load, the main menu's from then on) through the engagement, a
#   key, and five seconds of the title menu;
# - at two frames a second ("-framedelay=0.5"), the same road and the title menu until the recording
#   holds a minute.
# Inside each of those spans no drop-out of 10 ms or more; no sample anywhere past full scale. The
# spans are cut from the recording where the log said (the recording's length when the line came),
# a frame and the log's lag inside them: the silence between two pieces of music is no drop-out.
#
#   FrontDoorMusicTest.sh <program> <audio_gap_check>
set -u

if [ -z "${Q_MUSIC_DELAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    for delay in 0.3 0.5; do
        env -u SDL_VIDEODRIVER Q_MUSIC_DELAY=$delay bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x240x24 -nolisten tcp" \
            bash "$0" "$@" || exit $?
    done
    echo "passed"
    exit 0
fi

program=$1
gap_check=$2

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
. "$(dirname "$0")/DiskRecordingSupport.sh"
start_switches=""

# span <from> <to> <what>: no drop-out in that span of the recording.
span() {
    local result
    result=$("$gap_check" "$recording" "$1" 10 "$2" 2>&1) || fail "$3 ($1 s to $2 s of the recording): $result"
    echo "$3: $result"
}

# shrink <from> <to>: the span less a margin at its start (the log's lag) and a frame and the lag
# at its end.
shrink() {
    awk -v f="$1" -v t="$2" -v d="$Q_MUSIC_DELAY" 'BEGIN { printf "%.3f %.3f", f + 0.3, t - d - 0.4 }'
}

start_program "$program" "-framedelay=$Q_MUSIC_DELAY"
checks=()
for video in Farrowgate Halvard Lumeth Aubrel; do
    wait_for "Video: Videos\\\\$video.ogv shown"
    shown=$(recorded)
    wait_for "Video: Videos\\\\$video.ogv closed"
    checks+=("$(shrink "$shown" "$(recorded)") the sound track of $video.ogv")
done
wait_for "Loading screen (boot): finished"
menus=$(recorded)
wait_for "Game state pushed: qCEngagementGs"
echo "engagement at $(recorded) s"
hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
wait_for "Loading screen (data): finished"
if [ "$Q_MUSIC_DELAY" = 0.5 ]; then
    length=60
else
    length=$(awk -v r="$(recorded)" 'BEGIN { print r + 5 }')
fi
# The recording grows with the sound the device plays, in real time.
for _ in $(seq 1 1200); do
    awk -v r="$(recorded)" -v l="$length" 'BEGIN { exit !(r >= l) }' && break
    kill -0 "$pid" 2> /dev/null || fail "the program ended during the title menu"
    sleep 0.1
done
ended=$(recorded)
# Q_MUSIC_KEEP names a folder that keeps each run's recording and log.
[ -n "${Q_MUSIC_KEEP:-}" ] && cp "$recording" "$Q_MUSIC_KEEP/front-door-$Q_MUSIC_DELAY.pcm" &&
    cp "$out" "$Q_MUSIC_KEEP/front-door-$Q_MUSIC_DELAY.log"
grep -q 'Music: sound object "MAINMENU" started$' "$out" || fail "the main menu's music object is not in the root level"
grep -q 'Music: sound object "LOADING" started$' "$out" || fail "the loading music object is not in the root level"
grep -q "ERROR" "$out" && fail "errors were logged"
stop_program
for check in "${checks[@]}"; do
    read -r from to what <<< "$check"
    span "$from" "$to" "$what"
done
read -r from to <<< "$(shrink "$menus" "$ended")"
span "$from" "$to" "the menus' music"
# The whole recording, every silence allowed: no sample past full scale.
"$gap_check" "$recording" 0 1000000 > /dev/null || fail "a sample of the recording is past full scale"
