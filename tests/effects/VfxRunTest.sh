#!/usr/bin/env bash
# The visual-effect sample in the program, on a 356 x 200 virtual X screen with private user
# folders and SDL's disk audio driver, the visual-effect sample level loaded beside the root's
# (-withlevel=; the default set leaves it out): its VFX instance plays its looping 6 s timeline from
# the game's start, whose sound entry sounds the 440 Hz tone (1 s) at its start. After the first
# (sounded while the program is still busy starting) the recording holds at least three bursts of
# the tone, each about a second long, their starts about six seconds of game time apart (4 to 8 s,
# each start placed on the game's clock by the recording's position noted against it: a loaded
# machine drops parts of a burst and runs the game slower than the recording), and nothing else.
# Then the picture half: the program again, the game advancing 0.05 s a frame, takes pictures in
# pairs 0.1 s of game time apart. While the timeline shakes the camera (2 to 4 s, fading out to 5,
# and again from 8 s) the view moves in at least one pair; between shakes it stays in every pair.
# The level's second VFX draws a green beam between two posts high across the view of the sample's
# own camera (held from the start): between the shakes (5.5 s) a thin band symmetric about the centre
# runs from one post to the other, green in all three thirds of its length. Below its middle the
# level's third VFX rises as a blue column of particles, and a walking entity carries the fourth's
# magenta trail, which has moved on along the walk by 7 s.
#
#   VfxRunTest.sh <program> <tone_bursts_check> <view_shift_check> <hue_check>
set -u

if [ -z "${Q_VFX_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_VFX_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
check=$2
shift_check=$3
hue_check=$4
# Green hues (120 degrees, give or take 30), at least half saturated and a third bright: the soft
# ribbon blends with the dark sky behind it.
green="90 150 50 30"
# The particle entry's blue (-120 degrees), brighter than the dark blue sky and wall, and the trail
# entry's magenta (-60 degrees), in rectangles that leave out the sample player's violet body.
blue="-140 -100 50 45"
column_area="130 30 230 110"
magenta="-80 -40 50 30"
trail_area="100 80 260 108"

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
# Its pictures are checked as the default performance profile draws them.
profile_switch=""

recording="$q_user_root/vfx.pcm"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording"
start_program "$program" "-withlevel=Levels\\Game\\Sample_Vfx.level.ot"
wait_for "Game: player 1 on the keyboard"
grep -q "root level set: .*Levels\\\\Game\\\\Sample_Vfx.level.ot" "$out" || fail "the sample level was not loaded"
# Where the recording stands once the first tone is over (its control ends at 1 s of game time):
# the device writes in real time, float32 stereo at 48 kHz. The first frames, seconds long on a
# cold shader cache, may have cut that tone in pieces; the check measures the bursts after it.
until game_time_reached 1.1; do
    kill -0 "$pid" 2> /dev/null || fail "the program ended before 1.1 s of game time"
    sleep 0.05
done
first_over=$(awk -v bytes="$(stat -c %s "$recording")" 'BEGIN { printf "%.2f", bytes / 8 / 48000 }')
# Four loops and a part of a fifth, in game time: a loaded machine's game runs slower than the clock,
# so the recording's position is noted against the game time as they go, and the check judges the
# bursts' spacing in game time.
clock="$q_user_root/vfx-clock.txt"
: > "$clock"
target=$(game_time_after 26)
clock_start=$SECONDS
until game_time_reached "$target"; do
    kill -0 "$pid" 2> /dev/null || fail "the program ended while waiting for $target s of game time"
    [ $((SECONDS - clock_start)) -lt 120 ] || fail "the game did not reach $target s of game time in two minutes"
    echo "$(awk -v bytes="$(stat -c %s "$recording")" 'BEGIN { printf "%.3f", bytes / 8 / 48000 }') $(game_time)" >> "$clock"
    sleep 0.05
done
stop_program_keep_output() {
    kill -TERM "$pid"
    wait "$pid" || fail "the program did not end cleanly after SIGTERM"
    pid=""
}
stop_program_keep_output
[ -s "$recording" ] || fail "nothing was recorded"
"$check" "$recording" 440 3 0.5 2 4 8 "$first_over" "$clock" || fail "the recording does not hold the tone once every loop (the first over at $first_over s)"
remove_logged_pictures
rm -f "$out"

# The pictures: pairs in the shakes (1-2, 3-4, 9-10) and between them (5-6, 7-8). The rectangle
# leaves out the frame-rate and version texts at the right.
export SDL_AUDIODRIVER=dummy
start_program "$program" "-withlevel=Levels\\Game\\Sample_Vfx.level.ot" $(timed_picture_switches 2.5,2.6,3.8,3.9,5.5,5.6,7,7.1,8.5,8.6)
pictures=()
for n in $(seq 1 10); do
    take_timed_shot "$n"
    pictures+=("$shot")
done
view="0,0.1,0.7,0.9"
moved=""
for pair in "0 1" "2 3" "8 9"; do
    set -- $pair
    "$shift_check" "${pictures[$1]}" "${pictures[$2]}" 356 200 "$view" moves && moved=1
done
[ -n "$moved" ] || fail "the view moved in no pair of pictures during the camera shakes (kept: ${pictures[*]})"
for pair in "4 5" "6 7"; do
    set -- $pair
    "$shift_check" "${pictures[$1]}" "${pictures[$2]}" 356 200 "$view" stays ||
        fail "the view moved between the shakes (kept: ${pictures[*]})"
done
# The beam at 5.5 s, from about x = 98 to 256 of 356.
beam_shot=${pictures[4]}
# shellcheck disable=SC2086
beam=$("$hue_check" "$beam_shot" $green) || fail "the beam drew no green (kept: $beam_shot)"
echo "picture 5: green $beam (pixels, box, hue)"
read -r count left top right bottom _ <<< "$beam"
[ "$count" -ge 700 ] || fail "picture 5: too little green for the beam ($beam; kept: $beam_shot)"
[ "$left" -ge 80 ] && [ "$left" -le 116 ] && [ "$right" -ge 238 ] && [ "$right" -le 274 ] ||
    fail "picture 5: the beam does not run between its posts ($beam; kept: $beam_shot)"
[ $((left + right)) -ge 334 ] && [ $((left + right)) -le 378 ] ||
    fail "picture 5: the beam is not symmetric about the centre ($beam; kept: $beam_shot)"
[ "$top" -ge 11 ] && [ "$bottom" -le 78 ] && [ $((bottom - top)) -le 45 ] ||
    fail "picture 5: the beam is not a band across the top ($beam; kept: $beam_shot)"
for third in "$left 0 $((left + 44)) 199" "156 0 200 199" "$((right - 44)) 0 $right 199"; do
    # shellcheck disable=SC2086
    read -r part _ <<< "$("$hue_check" "$beam_shot" $green $third)"
    [ "$part" -ge 55 ] || fail "picture 5: the beam has a gap near x $third ($part pixels; kept: $beam_shot)"
done
# The particle entry: a blue column under the beam's middle, below the beam's band.
# shellcheck disable=SC2086
column=$("$hue_check" "$beam_shot" $blue $column_area) || fail "picture 5: the particle entry drew no blue (kept: $beam_shot)"
echo "picture 5: blue $column (pixels, box, hue)"
read -r count left top right bottom _ <<< "$column"
[ "$count" -ge 40 ] || fail "picture 5: too little blue for the particles ($column; kept: $beam_shot)"
[ $((left + right)) -ge 330 ] && [ $((left + right)) -le 382 ] && [ $((right - left)) -le 30 ] ||
    fail "picture 5: the particles are not a column under the beam's middle ($column; kept: $beam_shot)"
[ "$top" -gt 50 ] && [ $((bottom - top)) -ge 12 ] ||
    fail "picture 5: the particles do not rise below the beam ($column; kept: $beam_shot)"
# The trail entry on the walker: a magenta ribbon along its walk, further on 1.5 s later.
trail_at() {
    # shellcheck disable=SC2086
    "$hue_check" "$1" $magenta $trail_area || fail "the trail entry drew no magenta (kept: $1)"
}
first=$(trail_at "${pictures[4]}")
later=$(trail_at "${pictures[6]}")
echo "pictures 5 and 7: magenta $first, then $later (pixels, box, hue)"
read -r count left _ right _ _ <<< "$first"
read -r later_count later_left _ later_right _ _ <<< "$later"
[ "$count" -ge 30 ] && [ "$later_count" -ge 30 ] || fail "too little magenta for the trail ($first, $later)"
[ $((right - left)) -ge 12 ] || fail "picture 5: the trail is no ribbon along the walk ($first)"
shift_x=$(((later_left + later_right) - (left + right)))
[ "${shift_x#-}" -ge 20 ] || fail "the trail did not move with its walker ($first, then $later; kept: ${pictures[*]})"
stop_program
