#!/usr/bin/env bash
# The audio sample in the program, headless, with private user folders and SDL's disk audio driver,
# the audio sample level loaded beside the root's (-withlevel=; the default set leaves it out). Its
# event object loops the 330 Hz tone 5 m to the listener's left from the game's start: in the
# recording the tone is at least 6 dB louder in the left channel than in the right. The spatialised
# event reaches the receiver 1 m away, which logs, and not the one 10 m away. At 3 s a mix halves the
# tone's bus: its level at the end lies 6 dB (+/- 1) below that at the start. The sound has no
# drop-out of 10 ms or more and no sample past full scale, also when each frame is slowed (a switch
# such as -framedelay=0.3 after the checks). The levels are compared between the recording's length
# when the game passed 1.5 s of game time (the sample's camera in place, the mix not yet applied) and
# its length when the program is told to stop: a slow or loaded machine's first frames and its
# shutdown lie outside.
#
#   AudioDiskRunTest.sh <program> <channel_balance_check> <audio_gap_check> [program switch...]
set -u

program=$1
check=$2
gap_check=$3
shift 3
. "$(dirname "$0")/../app/PrivateUserFolders.sh"
out=$q_user_root/program.log
recording=$q_user_root/audio.pcm
heard="Sample audio: SampleBellReceiver heard the bell"
mixed="Sample audio: the mix halves the effects bus"

fail() {
    echo "FAIL: $*"
    echo "--- program output"
    cat "$out"
    exit 1
}

# The game times the program marks in its log, every half second for two minutes: the wait after the
# mix counts game time, which never runs ahead of the recording's clock.
marks="-logtimeat=$(LC_ALL=C seq -s, 0.5 0.5 120)"
game_time() {
    awk -F'time mark at ' 'NF > 1 { split($2, at, " "); t = at[1] } END { print t + 0 }' "$out"
}

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" \
    "$program" -cmdline "-withlevel=Levels\\Game\\Sample_Audio.level.ot" "$marks" "$@" > "$out" 2>&1 &
pid=$!
# Seconds of float32 stereo at 48 kHz the device has written so far.
recorded() {
    awk -v bytes="$(stat -c %s "$recording" 2>/dev/null || echo 0)" 'BEGIN { printf "%.3f", bytes / 8 / 48000 }'
}
start=$SECONDS
while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 150 ] &&
    ! awk -v now="$(game_time)" 'BEGIN { exit !(now >= 1.5) }'; do
    sleep 0.1
done
from=$(recorded)
while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 150 ] && ! grep -qF "$mixed" "$out"; do
    sleep 0.2
done
# Three seconds more of the halved loop (the bus ramps down in half a second), in game time.
until_time=$(awk -v t="$(game_time)" 'BEGIN { print t + 3.5 }')
while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt 180 ] &&
    ! awk -v u="$until_time" -v now="$(game_time)" 'BEGIN { exit !(now >= u) }'; do
    sleep 0.2
done
awk -v u="$until_time" -v now="$(game_time)" 'BEGIN { exit !(now >= u) }' ||
    { kill -KILL "$pid" 2>/dev/null; fail "the game did not reach $until_time s of game time after the mix"; }
to=$(recorded)
kill -INT "$pid" 2>/dev/null
stopped=$SECONDS
while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - stopped)) -lt 60 ]; do
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid"
    fail "the program was still running a minute after SIGINT"
fi
wait "$pid" || fail "the program did not end cleanly after SIGINT"
grep -q "root level set: .*Levels\\\\Game\\\\Sample_Audio.level.ot" "$out" || fail "the sample level was not loaded"
grep -qF "$heard" "$out" || fail "the receiver in range did not hear the spatialised event"
grep -qF "$mixed" "$out" || fail "the mix was not applied"
grep -qF "SampleFarReceiver heard" "$out" && fail "the receiver out of range heard the spatialised event"
grep -q "ERROR" "$out" && fail "errors were logged"
[ -s "$recording" ] || fail "nothing was recorded"
"$check" "$recording" 330 "$from" 6 6 "$to" || fail "the looping tone is not louder on the left, or the mix did not halve it"
"$gap_check" "$recording" 0 10 || fail "the sound dropped out or passed full scale"
echo "PASS"
