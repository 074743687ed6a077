# Sourced after ProgramXvfbSupport.sh by the tests that drive the program with a game pad: the
# program's own switch "-virtualpad=" attaches a pad that holds, each frame, the buttons a file
# names (controller names: a, b, x, y, leftshoulder, rightshoulder, dpup, dpdown, dpleft,
# dpright...). The pad then goes through the program's pad path as a plugged one does. Give
# pad_switch to start_program.

pad_file="$q_user_root/pad-buttons"
pad_switch="-virtualpad=$pad_file"

# set_pad_buttons <names...>: the buttons held from the next frame on (none without names).
set_pad_buttons() {
    printf '%s\n' "$*" > "$pad_file.new" && mv "$pad_file.new" "$pad_file"
}

# hold_pad_until <button> <check command...>: holds the pad button until the check succeeds (at
# most a minute), then lets it go and waits until the program took the release and a frame began
# after it; returns the check's result. Like a key, a button held until the game reacted is seen
# however long a frame takes.
hold_pad_until() {
    local button=$1 start=$SECONDS ups
    shift
    ups=$(grep -c "Virtual pad: no button held" "$out")
    set_pad_buttons "$button"
    until "$@" || [ $((SECONDS - start)) -ge 60 ]; do
        nap 0.1
    done
    set_pad_buttons
    until [ "$(grep -c "Virtual pad: no button held" "$out")" -gt "$ups" ] || ! kill -0 "$pid" 2> /dev/null; do
        nap 0.1
    done
    key_up_seen
    "$@"
}
