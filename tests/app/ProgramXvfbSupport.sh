# Sourced by the tests that run the program on an X display (RunUnderXvfb.sh gives one) and press
# keys in its window with xdotool. Sets out (the program's output) and pid. The program's user
# folders are the test's own.

. "$(dirname "${BASH_SOURCE[0]}")/PrivateUserFolders.sh"

fail() {
    echo "FAIL: $*"
    [ -n "${out:-}" ] && [ -f "$out" ] && { echo "--- program output (but its time marks)"; grep -v "time mark at" "$out"; }
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2> /dev/null
    exit 1
}

command -v xdotool > /dev/null 2>&1 || { echo "xdotool is missing: test skipped"; exit 77; }

# The game times the program marks in its log ("time mark at <t> s of game time", once its root
# level is loaded): every tenth of a second, the most a frame advances the game, for ten minutes.
# game_time and wait_game_time read them.
time_mark_step=0.1
time_mark_step_us=100000
time_mark_switch="-logtimeat=$(LC_ALL=C seq -s, "$time_mark_step" "$time_mark_step" 600)"

# The root level loads at once, without the game's front door (splash videos, engagement, main
# menu), unless a test that walks the front door clears this.
start_switches="-skipmenus"

# Frames are paced to twenty a second: unpaced, a program renders as many frames as the processors
# give, while a test's length is the game time it waits for; at twenty a frame advances the game by
# a twentieth of a second, half of the most a frame may, so the game still follows the clock. A
# test that needs unpaced frames clears it (Q_TEST_PACE=0 for a run by hand).
pace_switch="-lowfps=${Q_TEST_PACE:-20}"
[ "${Q_TEST_PACE:-20}" = 0 ] && pace_switch=""

# The game draws at the lowest performance profile, the one a player without a graphics card
# picks: a frame of the default profile costs the software rasteriser twice as much, and a test's
# length is the game time it waits for. A test that checks the pictures of the default profile
# clears it; a profile the test names itself comes first and wins (Q_TEST_PROFILE for a run by hand
# at another one).
profile_switch="-perfprof=${Q_TEST_PROFILE:-PC_Low}"

# start_program <program> [argument...]: starts it, marking game times, and waits (at most a
# minute) for its main window. A settings profile a run saved keeps the next run's window
# windowed on the virtual screen ("-windowed").
start_program() {
    out=$(mktemp)
    marks_out=""
    "$@" $start_switches -windowed $pace_switch $profile_switch "$time_mark_switch" > "$out" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        logged 1 "main window open" && break
        kill -0 "$pid" 2> /dev/null || break
        nap 0.1
    done
    grep -q "main window open" "$out" || fail "no main window within a minute"
}

# Where hold_key_until puts the pointer in the window ("x y"): a test that moves the pointer itself
# (the game camera turns with it) sets it to where it left the pointer.
pointer_at="20 20"

# focus_window: focuses the program's window, the pointer at pointer_at.
focus_window() {
    local window
    window=$(xdotool search --class LumethWndClass | head -1)
    [ -n "$window" ] || fail "the program's window is not on the display"
    xdotool windowfocus --sync "$window" && xdotool mousemove --window "$window" $pointer_at || fail "the window takes no focus"
}

# hold_key_until <xdotool key name> <check command...>: focuses the program's window and holds the
# key down until the check succeeds (at most a minute), then lets it go and waits for a frame to
# see it up (key_up_seen); returns the check's result. The input step reads the key's level once a
# frame: held until the program has reacted, the key is seen however long a frame takes (a cold
# shader cache, a loaded machine).
hold_key_until() {
    local key=$1 start=$SECONDS
    shift
    focus_window
    xdotool keydown "$key"
    until "$@" || [ $((SECONDS - start)) -ge 60 ]; do
        nap 0.1
    done
    xdotool keyup "$key"
    key_up_seen
    "$@"
}

# key_up_seen: waits until a frame began after the last key went up (frame_began_since), so that a
# press of the same key next is a fresh one: the key's level is read once a frame, and an up and a
# down between two reads are never seen. Returns at once when the program has ended, and after ten
# seconds of the clock when the game's time stands.
key_up_seen() {
    read_marks
    frame_began_since "$marks_time" 10 || true
}

# click_at <x> <y>: a left click at that point of the program's window as a player makes it: the
# pointer goes there, then the button goes down and up, each step seen by a frame of its own
# (key_up_seen), so that the game's mouse step sees the pointer over the spot, the press and the
# release apart at any frame rate.
click_at() {
    local window
    focus_window
    window=$(xdotool search --class LumethWndClass | head -1)
    xdotool mousemove --window "$window" "$1" "$2" || fail "the pointer did not move to $1,$2"
    key_up_seen
    xdotool mousedown 1
    key_up_seen
    xdotool mouseup 1
    key_up_seen
}

# hold_key_for <xdotool key name> <seconds>: focuses the program's window and holds the key down for
# that many seconds of the clock, let go by xdotool itself: a hold that must stay short (a step
# aside, a tap) is lengthened neither by each check's lag behind a loaded machine's game nor by
# the start of another process, and game time never runs faster than the clock. A hold may fall
# between two frames' reads of the keys on a machine that runs fewer frames a second than the
# hold is long: its caller checks what the game did and holds again (step_key_until).
hold_key_for() {
    focus_window
    xdotool keydown "$1" sleep "$2" keyup "$1"
}

# The stepped holds below let the program run only in short slices while a key is down, stopped
# (SIGSTOP) between them while the shell reads its log: the key goes up while the program stands,
# and the next frame that reads the keys sees it up. A check that passed stops the game at once, a
# frame or two on, however long the shell, xdotool or the log lag behind a loaded machine's game:
# only the program's own frames move the game on, never the time the shell takes.
exec {nap_fd}<> <(:)

# nap <seconds>: a sleep without a process (read times out on a pipe nothing writes to).
nap() {
    read -r -t "$1" -u "$nap_fd" || true
}

# program_stopped / program_running: stop and continue the program between slices.
program_stopped() { kill -STOP "$pid" 2> /dev/null; }
program_running() { kill -CONT "$pid" 2> /dev/null; }

# run_stepped_until <check command...>: with the program stopped, lets it run in slices of a fiftieth
# of a second of the clock (at most a frame: a fixed step waits a twentieth after the last) until
# the check, made while it stands, passes; the program stands again on return. False after two
# minutes of the clock; fails when the program ended.
run_stepped_until() {
    local start=$SECONDS
    until "$@"; do
        kill -0 "$pid" 2> /dev/null || fail "the program ended while it ran in slices"
        [ $((SECONDS - start)) -lt 120 ] || return 1
        program_running
        nap 0.02
        program_stopped
    done
}

# stepped_to_mark: with the program stopped, runs it in slices until a new time mark comes: it then
# stands a frame past that mark at most, where the game times that run_stepped_game counts start.
stepped_to_mark() {
    read_marks
    run_stepped_until game_time_passed "$marks_time" || fail "no frame ran in two minutes"
}

# run_stepped_game <seconds>: with the program stopped at a mark (stepped_to_mark, or the end of an
# earlier run_stepped_game), runs it in slices until the game has run that many seconds of game
# time from that mark; it stands again a frame past the mark it reached at most.
run_stepped_game() {
    local target
    marks_after "$1"
    target=$poll_seconds
    run_stepped_until game_time_reached "$target" || fail "the game did not run $1 s of game time in two minutes"
}

# game_time_passed <time>: true once a mark later than that time came.
game_time_passed() {
    read_marks
    seconds_us "$1"
    [ "$marks_us" -gt $((poll_us + 500)) ]
}

# hold_key_stepped <xdotool key name> <check command...>: holds the key down, the program running in
# slices (run_stepped_until), until the check passes while the program stands, then lets the key
# go before it runs on: the game stops where the check first passed, a frame or two on, at any
# load. At most two minutes; returns the check's result.
hold_key_stepped() {
    local key=$1
    shift
    focus_window
    program_stopped
    xdotool keydown "$key"
    run_stepped_until "$@"
    xdotool keyup "$key"
    program_running
    key_up_seen
    "$@"
}

# stepped_picture: with the program stopped, the screenshot key held while it runs in slices until
# the next picture (pictures counts them) is logged; it stands again, a frame or two on. Sets shot
# to the picture's file and adds it to shots.
stepped_picture() {
    pictures=$((pictures + 1))
    xdotool keydown Print
    run_stepped_until logged "$pictures" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    xdotool keyup Print
    shot=$(logged_pictures | sed -n "${pictures}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    shots+=("$shot")
}

# hold_key_game <xdotool key name> <seconds>: holds the key down for that many seconds of game time,
# a frame more or less, the program running in slices (run_stepped_game): the key goes down and up
# while the program stands, so neither the clock nor the shell's lag lengthens or shortens the
# hold. A loaded machine's frames come slower than the clock, and its game walks as far as an idle
# one's.
hold_key_game() {
    focus_window
    program_stopped
    stepped_to_mark
    xdotool keydown "$1"
    run_stepped_game "$2"
    xdotool keyup "$1"
    program_running
}

# frame_began_since <time> <seconds>: true once a frame began after the last time mark was <time>,
# polling for at most that many seconds of the clock: two marks on, as a frame advances the game a
# tenth of a second at most, the frame that was running then has ended. Read the mark after the key
# event that a frame must see. False when the program ended or the time ran out.
frame_began_since() {
    local target start=$SECONDS
    seconds_us "$1"
    us_seconds $((poll_us + 2 * time_mark_step_us))
    target=$poll_seconds
    until game_time_reached "$target"; do
        kill -0 "$pid" 2> /dev/null || return 1
        [ $((SECONDS - start)) -lt "$2" ] || return 1
        nap 0.02
    done
}

# step_key_until <key> <first hold> <settle> <check command...>: holds the key for the first hold's
# seconds of the clock (hold_key_for: a game never runs further than the clock, a frame more at
# most; none for 0), then taps it until the check passes, each hold followed by settle seconds of
# game time for the game to react and log. A tap lasts a tenth of a second, or as long as the game
# took to run a tenth of a second during the last settle (a frame on a machine that runs fewer than
# ten a second): a frame reads the key once in it and moves the game on a tenth of a second, or
# two. The game stops where the check first passed, a tap on at most, at any load: a hold let go
# once a check passed runs on for as long as the check lags behind the game. At most sixty taps;
# returns the check's result. For a menu's rows, where a tap moves one row and a tap too many
# is undone by the next; a walk that must stop where a check passed is held in slices
# (hold_key_stepped).
step_key_until() {
    local key=$1 first=$2 settle=$3 tap before
    shift 3
    [ "$first" = 0 ] || hold_key_for "$key" "$first"
    for _ in $(seq 1 60); do
        before=$(date +%s.%N)
        wait_game_time "$settle"
        "$@" && return 0
        tap=$(awk -v a="$before" -v b="$(date +%s.%N)" -v g="$settle" -v step="$time_mark_step" \
            'BEGIN { t = step * (b - a) / (g + step); if (t < step) t = step; if (t > 1) t = 1; printf "%.3f", t }')
        hold_key_for "$key" "$tap"
    done
    wait_game_time "$settle"
    "$@"
}

# wait_for <line>: waits at most three minutes for the program to log it; fails otherwise. The
# bound only finds a program that stopped: the front door's four intro videos alone take 40 s at
# two frames a second, and a loaded machine stretches them.
wait_for() {
    for _ in $(seq 1 1800); do
        logged 1 "$1" && return 0
        kill -0 "$pid" 2> /dev/null || break
        nap 0.1
    done
    fail "'$1' was not logged"
}

# The time marks are read on from where the last read stopped, in the shell itself: a poll, up to
# fifty a second, reads only what the program logged since, never the whole output again in a new
# process, whose cost grows with a long run's log. marks_time is the last mark's game time as
# logged ("0" before the first), marks_us the same in microseconds; a line the program is still
# writing waits in marks_rest for its end. A subshell ($(...)) shares the file's read offset with
# the shell that sourced this, so it reads the whole output itself instead. start_program reads
# its new output from the start.
marks_shell=$BASHPID
marks_out=""
marks_fd=""
marks_time=0
marks_us=0
marks_rest=""

# seconds_us <seconds>: sets poll_us to the decimal time in whole microseconds, for the shell's integer
# comparisons (awk's wording of a number, such as 1e-05, through awk). A poll asks for the same
# time again and again: the last answer is kept.
seconds_us_of=""
seconds_us() {
    [ "$1" = "$seconds_us_of" ] && { poll_us=$seconds_us_was; return 0; }
    local number=${1#-} whole fraction=""
    whole=${number%%.*}
    [ "$whole" = "$number" ] || fraction=${number#*.}
    if [ -n "$whole$fraction" ] && [[ $whole$fraction != *[!0-9]* ]]; then
        fraction=${fraction}000000
        poll_us=$((10#${whole:-0} * 1000000 + 10#${fraction:0:6}))
        [ "$number" = "$1" ] || poll_us=$((-poll_us))
    else
        poll_us=$(awk -v s="$1" 'BEGIN { printf "%.0f", s * 1000000 }')
    fi
    seconds_us_of=$1
    seconds_us_was=$poll_us
}

# us_seconds <microseconds>: sets poll_seconds to the time in seconds, as awk and the tests' own checks
# read it.
us_seconds() {
    local sign="" value=$1
    [ "$value" -lt 0 ] && { sign=-; value=$((-value)); }
    printf -v poll_seconds '%s%d.%06d' "$sign" $((value / 1000000)) $((value % 1000000))
}

# marks_after <seconds>: sets poll_seconds to the game time that many seconds from the last mark.
marks_after() {
    read_marks
    seconds_us "$1"
    us_seconds $((marks_us + poll_us))
}

# read_marks: reads what the program logged since the last read; sets marks_time and marks_us to
# the last mark's game time.
read_marks() {
    local line time=""
    if [ "$BASHPID" != "$marks_shell" ]; then
        marks_time=$(awk -F'time mark at ' 'NF > 1 { split($2, at, " "); t = at[1] } END { print t + 0 }' "$out")
        seconds_us "$marks_time"
        marks_us=$poll_us
        return 0
    fi
    if [ "$marks_out" != "$out" ]; then
        [ -n "$marks_fd" ] && exec {marks_fd}<&-
        marks_fd=""
        marks_out=$out
        marks_time=0
        marks_us=0
        marks_rest=""
        output_lines=()
        pattern_upto=()
        pattern_count=()
        [ -f "$out" ] || { marks_out=""; return 0; }
        exec {marks_fd}< "$out"
    fi
    while IFS= read -r -u "$marks_fd" line; do
        line=$marks_rest$line
        marks_rest=""
        output_lines+=("$line")
        if [[ $line == *"time mark at "* ]]; then
            line=${line#*time mark at }
            time=${line%% *}
        fi
    done
    marks_rest+=$line
    if [ -n "$time" ]; then
        seconds_us "$time"
        marks_time=$time
        marks_us=$poll_us
    fi
    return 0
}

# The output's lines as read_marks read them, and for each pattern a check asked for, up to which
# line it was matched and how many matched: a poll matches only the lines that came since, in the
# shell, where grep would read the whole output again in a new process.
output_lines=()
declare -gA pattern_ere pattern_text pattern_upto pattern_count

# ere_of <pattern>: sets poll_ere to grep's basic regular expression as the shell's =~ reads it (an
# extended one: the operators escaped in the one are bare in the other, and the other way round),
# or to nothing when it cannot be read so (grep then matches it); sets poll_text to the longest run of
# plain characters every match holds (nothing when the pattern has alternatives), which a line
# must hold before the slower =~ is asked. Kept per pattern.
ere_of() {
    if [ -n "${pattern_ere[$1]+set}" ]; then
        poll_ere=${pattern_ere[$1]}
        poll_text=${pattern_text[$1]}
        [ -n "$poll_ere" ]
        return
    fi
    local bre=$1 c i=0 j n=${#1} first=1 depth=0 run="" alternatives=""
    poll_ere=""
    poll_text=""
    while [ "$i" -lt "$n" ]; do
        c=${bre:i:1}
        case $c in
        \\)
            i=$((i + 1))
            c=${bre:i:1}
            case $c in
            ['()}|+?']) poll_ere+=$c ;;
            '{')
                # An interval, copied up to its end: its bounds are no text of a match.
                j=$((i + 1))
                while [ "$j" -lt "$n" ] && [ "${bre:j:2}" != '\}' ]; do
                    j=$((j + 1))
                done
                [ "$j" -lt "$n" ] || { poll_ere=""; break; }
                poll_ere+={${bre:i+1:j-i-1}}
                i=$((j + 1)) ;;
            *) poll_ere+=\\$c ;;
            esac
            case $c in
            '(') depth=$((depth + 1)) ;;
            ')') depth=$((depth - 1)) ;;
            '|') alternatives=1 ;;
            ['{?']) run=${run%?} ;;
            esac
            [ "${#run}" -gt "${#poll_text}" ] && poll_text=$run
            run=""
            first=0
            [[ $c == ['(|'] ]] && first=1 ;;
        '[')
            # A bracket expression as it stands: a ] first in it is one of its members.
            j=$((i + 1))
            [ "${bre:j:1}" = '^' ] && j=$((j + 1))
            [ "${bre:j:1}" = ']' ] && j=$((j + 1))
            while [ "$j" -lt "$n" ] && [ "${bre:j:1}" != ']' ]; do
                [[ ${bre:j:2} == '[:' ]] && { poll_ere=""; break 2; }
                j=$((j + 1))
            done
            [ "$j" -lt "$n" ] || { poll_ere=""; break; }
            poll_ere+=${bre:i:j-i+1}
            i=$j
            [ "${#run}" -gt "${#poll_text}" ] && poll_text=$run
            run=""
            first=0 ;;
        ['(){}|+?'])
            poll_ere+=\\$c
            [ "$depth" = 0 ] && run+=$c
            first=0 ;;
        '*')
            if [ "$first" = 1 ]; then
                poll_ere+='\*'
                [ "$depth" = 0 ] && run+=$c
            else
                poll_ere+='*'
                run=${run%?}
                [ "${#run}" -gt "${#poll_text}" ] && poll_text=$run
                run=""
            fi
            first=0 ;;
        '^')
            if [ "$first" = 1 ]; then
                poll_ere+='^'
            else
                poll_ere+='\^'
                [ "$depth" = 0 ] && run+=$c
                first=0
            fi ;;
        '$')
            if [ $((i + 1)) = "$n" ] || [[ ${bre:i+1:2} == ['\\']['|)'] ]]; then
                poll_ere+='$'
            else
                poll_ere+='\$'
                [ "$depth" = 0 ] && run+=$c
            fi
            first=0 ;;
        '.')
            poll_ere+=$c
            [ "${#run}" -gt "${#poll_text}" ] && poll_text=$run
            run=""
            first=0 ;;
        *)
            poll_ere+=$c
            [ "$depth" = 0 ] && run+=$c
            first=0 ;;
        esac
        i=$((i + 1))
    done
    [ "${#run}" -gt "${#poll_text}" ] && poll_text=$run
    [ -n "$alternatives" ] && poll_text=""
    if [ -n "$poll_ere" ]; then
        [[ "" =~ $poll_ere ]]
        [ $? = 2 ] && poll_ere=""
    fi
    pattern_ere[$1]=$poll_ere
    pattern_text[$1]=$poll_text
    [ -n "$poll_ere" ]
}

# count_logged <pattern>: sets poll_count to the output lines that match grep's basic regular expression.
count_logged() {
    [ "$BASHPID" = "$marks_shell" ] && read_marks
    if [ "$BASHPID" != "$marks_shell" ] || [ -z "$1" ] || [ -z "$marks_out" ] || ! ere_of "$1"; then
        poll_count=$(grep -c -- "$1" "$out")
        poll_count=${poll_count:-0}
        return 0
    fi
    local i=${pattern_upto[$1]:-0} found=${pattern_count[$1]:-0} n=${#output_lines[@]}
    for ((; i < n; i++)); do
        [[ ${output_lines[i]} == *"$poll_text"* && ${output_lines[i]} =~ $poll_ere ]] && found=$((found + 1))
    done
    pattern_upto[$1]=$n
    pattern_count[$1]=$found
    poll_count=$found
}

# game_time: the last game time the program marked, 0 before the first mark.
game_time() {
    read_marks
    echo "$marks_time"
}

# mark_before_line <line> / mark_after_line <line>: the game time of the last mark logged before
# that output line (0 when none was), and of the first one after it (false, printing nothing, while
# none is): a frame logs its lines before its mark, so the line's frame reached a time between the two.
mark_before_line() {
    awk -F'time mark at ' -v line="$1" 'NR >= line { exit } NF > 1 { split($2, at, " "); t = at[1] } END { print t + 0 }' "$out"
}
mark_after_line() {
    awk -F'time mark at ' -v line="$1" 'NR > line && NF > 1 { split($2, at, " "); print at[1] + 0; found = 1; exit }
        END { exit !found }' "$out"
}

# game_time_after <seconds>: a game time that many seconds of game time from now, at least: the
# last mark may be up to a step old.
game_time_after() {
    set_game_time_after "$1"
    echo "$poll_seconds"
}

# set_game_time_after <seconds>: game_time_after without a subshell, in seconds.
set_game_time_after() {
    marks_after "$1"
    seconds_us "$poll_seconds"
    us_seconds $((poll_us + time_mark_step_us))
}

# game_time_reached <time>: true once the program marked that game time. No process: cheap to
# poll on a loaded machine.
game_time_reached() {
    read_marks
    seconds_us "$1"
    [ "$marks_us" -ge $((poll_us - 500)) ]
}

# wait_game_time <seconds>: waits until the game has run at least that many seconds of game time
# (a camera settling, a body moving), not of the clock, which a loaded machine spends on few
# frames; fails after two minutes of wall time.
wait_game_time() {
    local target start=$SECONDS
    set_game_time_after "$1"
    target=$poll_seconds
    until game_time_reached "$target"; do
        kill -0 "$pid" 2> /dev/null || fail "the program ended while waiting for $target s of game time"
        [ $((SECONDS - start)) -lt 120 ] || fail "the game did not reach $target s of game time in two minutes"
        nap 0.1
    done
}

# continued_at_checkpoint <slot> <checkpoint>: waits for the slot's game to be continued at that
# checkpoint; fails unless the player stands within 0.5 m of the checkpoint then.
continued_at_checkpoint() {
    local line
    wait_for "Game: slot $1 continued at checkpoint '$2'"
    line=$(grep "Game: slot $1 continued at checkpoint" "$out" | tail -1)
    echo "$line" | sed "s/.*$2. (\(.*\)), player at (\(.*\))\$/\1 \2/" | tr -d ',' |
        awk '{ d = sqrt(($1 - $4) ^ 2 + ($2 - $5) ^ 2 + ($3 - $6) ^ 2); exit !(NF == 6 && d <= 0.5) }' ||
        fail "the player is not within 0.5 m of the checkpoint ($line)"
}

# line_of <pattern> [last]: the output line number of the first (or last) match.
line_of() {
    if [ "${2:-}" = last ]; then
        grep -n -- "$1" "$out" | tail -1 | cut -d: -f1
    else
        grep -n -- "$1" "$out" | head -1 | cut -d: -f1
    fi
}

# shoot_body <n> <body_colour_check> <r,g,b> <tolerance> <least>: the n-th screenshot (the screenshot
# key), appended to shots, which must show at least the least count of pixels of the colour; sets
# centre to their pixel centre "x y". The pictures taken are kept on failure.
shoot_body() {
    local shot result
    hold_key_until Print logged "$1" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
    shot=$(sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | sed -n "${1}p" | tr '\\' '/')
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    shots+=("$shot")
    result=$("$2" "$shot" "$3" "$4" "$5") || fail "picture $1 does not show the body ($result; kept: ${shots[*]})"
    centre=${result#* }
}

# beat <what>: the next PrintScreen picture of a play test that counts its pictures in pictures and
# keeps them in shots, which must show the player's body: at least least pixels (check, the
# body_colour_check) of one of the colours in bodies ("r,g,b/tolerance", space-separated). A
# lantern's translucent light cone may pass between the camera and the body and tint it: up to two
# more pictures, a second of game time apart. Sets centre to the body's pixel centre "x y".
beat() {
    local attempt shot result colour
    for attempt in 1 2 3; do
        pictures=$((pictures + 1))
        hold_key_until Print logged "$pictures" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
        shot=$(logged_pictures | sed -n "${pictures}p")
        [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
        shots+=("$shot")
        for colour in $bodies; do
            if result=$("$check" "$shot" "${colour%/*}" "${colour#*/}" "$least"); then
                centre=${result#* }
                break 2
            fi
        done
        [ "$attempt" = 3 ] && fail "$1: no body in the picture (${result:-none}; kept: ${shots[*]})"
        wait_game_time 1
    done
    echo "beat: $1, body at $centre"
}

# first_after <line> <text>: the first log line after the given line number holding the text, nothing
# when there is none yet.
first_after() {
    if logged_after "$1" "$2"; then
        echo "$poll_line"
    elif [ "$BASHPID" != "$marks_shell" ]; then
        awk -v after="$1" -v text="$2" 'NR > after && index($0, text) { print; exit }' "$out"
    fi
}

# logged_after <line> <text>: first_after in the shell that reads the output, setting poll_line;
# false when no such line was logged yet, or in a subshell.
logged_after() {
    local i
    [ "$BASHPID" = "$marks_shell" ] || return 1
    read_marks
    for ((i = $1; i < ${#output_lines[@]}; i++)); do
        [[ ${output_lines[i]} == *"$2"* ]] && { poll_line=${output_lines[i]}; return 0; }
    done
    return 1
}

# wait_for_after <line> <text>: waits for the text logged after the given line number (a line that
# comes once per event, where an earlier one does not count).
wait_for_after() {
    for _ in $(seq 1 600); do
        logged_after "$1" "$2" && return 0
        kill -0 "$pid" 2> /dev/null || break
        nap 0.1
    done
    fail "'$2' was not logged after line $1"
}

# logged <count> <pattern>: true once the program's output holds count lines matching pattern.
logged() {
    count_logged "$2"
    [ "$poll_count" -ge "$1" ]
}

# logged_pictures: the screenshots the program logged, one a line, with forward slashes.
logged_pictures() {
    sed -n 's/.*Screenshot: \(.*\.png\) ([0-9]*x[0-9]*).*/\1/p' "$out" | tr '\\' '/'
}

# debug_colours_in <picture> <body_colour_check>: the debug shapes' colours the picture shows below
# its top 16 rows (the frame counter's red), one "r,g,b" a line, nothing when it shows none. Play
# shows debug shapes only with "-debugdraw=": the detectors' orange, the staging boxes' cyan, the
# path-finding extents' red, the static walls' and collision's green, the start markers' magenta.
debug_colours_in() {
    local colour
    for colour in 255,153,0 0,255,255 255,0,0 0,255,0 255,0,255; do
        "$2" "$1" "$colour" 10 1 box 0,16,100000,100000 > /dev/null && echo "$colour"
    done
    return 0
}

# remove_logged_pictures: removes every screenshot the program logged (once it has stopped: the
# pictures of named game times may come after the test has what it needs). Each picture is removed
# once, here: a freed name (its second and number) can be taken by another program at once, and a
# second removal would take that program's picture.
remove_logged_pictures() {
    local picture
    logged_pictures | while read -r picture; do
        rm -f "$picture"
    done
}

# stop_program: SIGTERM, which must end the program with exit code 0; its pictures and output are
# removed.
stop_program() {
    local rc=0
    kill -TERM "$pid"
    wait "$pid" || rc=$?
    pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
    remove_logged_pictures
    rm -f "$out"
}

# wait_for_settled_cameras: the sample cameras cut and blend during the first two seconds of game
# time, which a loaded machine may take a long time to run: the lit prop is in the picture once the
# last blend has ended. Waits for it at most two minutes.
wait_for_settled_cameras() {
    for _ in $(seq 1 1200); do
        logged 1 "camera: blend ended on SampleCameraB" && return 0
        kill -0 "$pid" 2> /dev/null || break
        nap 0.1
    done
    fail "the sample cameras did not settle within two minutes"
}

# shoot_lit_frame <lit_frame_check> <width> <height> <top face> <front face>: once the sample
# cameras have settled; the sample levels share the origin and some of their objects move, so up
# to three screenshots (the 'Take screen shot' key) two seconds of game time apart; the first
# that passes every check wins. Sets shot_file to the last picture; false when none passed.
shoot_lit_frame() {
    local attempt shot
    shot_file=""
    wait_for_settled_cameras
    for attempt in 1 2 3; do
        hold_key_until Print logged "$attempt" 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
        shot=$(logged_pictures | sed -n "${attempt}p")
        [ -n "$shot_file" ] && rm -f "$shot_file"
        shot_file=$shot
        [ -f "$shot_file" ] || fail "the logged screenshot $shot_file is missing"
        "$1" "$shot_file" "$2" "$3" "$4" "$5" && return 0
        wait_game_time 2
    done
    return 1
}

# fixed_steps: the switch that makes every frame advance the game by a twentieth of a second, a frame
# starting no sooner than that after the last: the character, the cameras and a fall take the same
# steps at any load, the game never runs ahead of the clock (a key held for a time of the clock is
# held for as much game time or less), and at twenty frames a second a key held for a tenth of a
# second is read in two frames, one or three at most. A hold whose length the game's result hangs
# on is counted in frames all the same: hold_key_game, hold_key_stepped. For start_program,
# unquoted.
fixed_steps="-fixedframetime=0.05"

# timed_picture_switches <seconds,...>: the switches that make the program take its own pictures at
# those game times, the game advancing by a fixed step a frame: the pictures are the same at any
# frame rate and under any load, where the screenshot key's come whenever the machine gets to it.
# For start_program, unquoted (the words hold no blanks).
timed_picture_switches() {
    echo "$fixed_steps -screenshotat=$1"
}

# take_timed_shot <n>: waits (at most two minutes: a loaded machine runs few frames a second) for
# the n-th picture of the times timed_picture_switches named; sets shot to its file.
take_timed_shot() {
    shot=""
    for _ in $(seq 1 1200); do
        logged "$1" 'Screenshot: .*\.png ([0-9]*x[0-9]*)' && shot=$(logged_pictures | sed -n "$1p")
        [ -n "$shot" ] && break
        kill -0 "$pid" 2> /dev/null || break
        nap 0.1
    done
    [ -n "$shot" ] || fail "picture $1 of the named game times was not taken"
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
}

# pictures_until_moved <frames_check> <width> <height> <moving box> <still box> <count> [share]:
# the first count pictures of the program's named game times (take_timed_shot), each compared with
# every earlier one. Sets shots to the pictures and passed to 1 once a pair showed the moving box
# changed and the still one not.
pictures_until_moved() {
    local attempt earlier
    shots=()
    passed=""
    for attempt in $(seq 1 "$6"); do
        take_timed_shot "$attempt"
        for earlier in "${shots[@]}"; do
            if "$1" "$earlier" "$shot" "$2" "$3" "$4" "$5" ${7:+"$7"}; then
                passed=1
                break
            fi
        done
        shots+=("$shot")
        [ -n "$passed" ] && break
    done
}

# press_until <xdotool key name> <check command...>: taps of the key until the check succeeds
# (twenty at most). A tap is shorter than the menus' 0.2 s key repeat, which would move a held
# selection on past the wanted row; a tap no frame saw is tapped again, a second after it at the
# soonest and once the game has run half a second of game time since (a slow game reads a tap a
# frame late and may take frames more to react: a tap again before then is a press of its own for
# whatever screen that reaction opened), or after ten seconds while a pause stands the clock.
press_until() {
    local key=$1 reacted i
    shift
    for _ in $(seq 1 20); do
        set_game_time_after 0.5
        reacted=$poll_seconds
        hold_key_for "$key" 0.1
        for i in $(seq 1 100); do
            "$@" && return 0
            [ "$i" -ge 10 ] && game_time_reached "$reacted" && break
            nap 0.1
        done
    done
    "$@"
}

# pause_down_to <button> [count]: taps Down on the game's pause page until the log holds count
# (default 1) lines of that button's focus, as press_until taps; the scene's clock stands while the
# pause is open, so a tap's reaction is the next focus line, not a game time: the next tap comes a
# second after it (ten seconds when no frame read the tap).
pause_down_to() {
    local moves i
    for _ in $(seq 1 20); do
        count_logged "Pause: .* focused"
        moves=$poll_count
        hold_key_for Down 0.1
        for i in $(seq 1 100); do
            logged "${2:-1}" "Pause: $1 focused" && return 0
            [ "$i" -ge 10 ] && logged $((moves + 1)) "Pause: .* focused" && break
            nap 0.1
        done
    done
    logged "${2:-1}" "Pause: $1 focused"
}

# message_yes [line]: for the first two-button message (kind 1, No focused) shown after that line
# number (the last one shown when none is given): waits until the message logs that it takes keys
# (its fade-in is over: a key read before is lost), then taps Left until it logs the focus on Yes.
# A tap no frame of the message read is tapped again; Left on Yes moves nowhere.
message_yes() {
    local shown
    wait_for_after "${1:-0}" 'shown (kind 1)'
    if [ -n "${1:-}" ]; then
        shown=$(awk -v after="$1" 'NR > after && /Message: .* shown \(kind 1\)/ { print NR; exit }' "$out")
    else
        shown=$(line_of 'Message: .* shown (kind 1)' last)
    fi
    wait_for_after "$shown" '" takes keys'
    press_until Left message_focus_after "$shown" OK_FRAME || fail "Left did not move the message's focus to Yes"
}

# message_focus_after <line> <frame>: true once a message logged its focus on that frame after the line.
message_focus_after() {
    [ -n "$(first_after "$1" "\" focus on $2")" ]
}

# new_game_in_slot_1 <down presses>: from the main menu with New game selected, Return opens the
# save slots, Return on slot 1 asks to confirm, Left and Return answer yes, then Down that many
# times and Return choose the difficulty; returns once the play state is pushed. With a second
# argument "stopped" that last Return is tapped while the program stands, and it returns standing.
# With play_pointer_at set ("x y"), the pointer is there for that last Return: play keeps the pointer
# where it captures it, and one that moves afterwards turns the camera.
new_game_in_slot_1() {
    local i
    press_until Return grep -q "Save menu: opened for a new game" "$out" || fail "Return on New game did not open the save slots"
    # A frame sees the tap's key go up, so that the slot's Return is a new press.
    key_up_seen
    hold_key_until Return grep -q 'Message: .* shown (kind 1)' "$out" || fail "Return on slot 1 did not ask for confirmation"
    message_yes
    hold_key_until Return grep -q "Difficulty select: opened" "$out" || fail "yes did not open the difficulty select"
    for i in $(seq 1 "$1"); do
        wait_game_time 0
        hold_key_until Down logged "$i" 'Difficulty select: ".*" selected' || fail "Down did not move the difficulty"
    done
    [ -n "${play_pointer_at:-}" ] && pointer_at=$play_pointer_at
    if [ "${2:-}" = stopped ]; then
        wait_game_time 0
        focus_window
        program_stopped
        xdotool key Return
        return 0
    fi
    hold_key_until Return grep -q 'Difficulty select: ".*" chosen' "$out" || fail "Return did not choose the difficulty"
    wait_for "Game state pushed: qCTkPlayGs"
}

# picture_point <text before X,Y>: sets px and py to the pixel of the logged picture where the
# first line with that text followed by a view point "X,Y" (from -1 at the bottom left to 1 at
# the top right) puts it, and width and height to the first picture's size. Fails when either
# was not logged.
picture_point() {
    read -r width height <<< "$(sed -n 's/.*Screenshot: .*\.png (\([0-9]*\)x\([0-9]*\)).*/\1 \2/p' "$out" | head -1)"
    [ -n "${height:-}" ] || fail "the picture's size was not logged"
    read -r px py <<< "$(grep -m1 -- "$1" "$out" | sed -n "s/.*$1\([-0-9.]*\),\([-0-9.]*\).*/\1 \2/p" |
        awk -v w="$width" -v h="$height" '{ printf "%d %d\n", ($1 + 1) * 0.5 * w, (1 - $2) * 0.5 * h }')"
    [ -n "${py:-}" ] || fail "no place logged after '$1'"
}
