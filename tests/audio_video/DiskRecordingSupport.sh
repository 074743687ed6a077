# Sourced by the program tests that record SDL's disk audio driver (float32 stereo at 48 kHz), after
# the private user folders: the program started then records into $recording, which the device
# fills in real time.
recording=$q_user_root/audio.pcm
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording"

# recorded: the seconds of sound the recording holds now.
recorded() {
    local bytes
    bytes=$(stat -c %s "$recording" 2> /dev/null || echo 0)
    awk -v b="$bytes" 'BEGIN { printf "%.3f", b / 8 / 48000 }'
}
