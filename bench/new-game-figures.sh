#!/usr/bin/env bash
# Times a player's first New game: from the program's front door, New game in slot 1 at the first
# difficulty, in a shown window on a virtual X display of its own, with empty user folders (so an
# empty shader cache: the program's and the GL driver's, both under XDG_CACHE_HOME). Each run starts
# afresh; with a goal given, fails (exit 1) when the median passes it.
#
#   new-game-figures.sh <program> [options]
#     --runs N           how many runs (default 3); the figures are their medians
#     --screen WxH       the virtual display's size (default 1280x720)
#     --cpus LIST        pins the display and the program to these processors (taskset -c LIST)
#     --switch S         passes the program switch S as well (repeatable), e.g. -perfprof=PC_Low
#     --data DIR         the folder the program starts in (default: data/ beside bench/)
#     --max-control S    fails when the median of to_control_s passes S seconds
#
# Figures (one "name=value" a line, each the median over the runs, the runs' own in brackets):
#   to_control_s   from the difficulty's Return ("chosen" logged) to the loading screen gone
#                  ("Loading screen (level): hidden"): the player sees the level and plays
#   shown_to_control_s   the part of it from the loading screen's showing on
#   load_to_control_s    the part of it from the level set applied on
# Each log line is stamped with the clock as it reaches the script (the program flushes each line);
# with KEEP_OUT set, run N's stamped log is kept as "$KEEP_OUT.N".
#
# The first New game on software rendering in a 1280 x 720 window on 2 cores:
#   bench/new-game-figures.sh build/release/qTiklinsGameDovel --cpus 13,14 --switch -perfprof=PC_Low
set -u

usage() {
    sed -n '2,25p' "$0" >&2
    exit 2
}

[ $# -ge 1 ] || usage
program=$(readlink -f "$1")
shift
runs=3 screen=1280x720 cpus="" data="" max_control="" inner=0 run=1
switches=()
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift ;;
    --screen) screen=$2; shift ;;
    --cpus) cpus=$2; shift ;;
    --data) data=$2; shift ;;
    --max-control) max_control=$2; shift ;;
    --switch) switches+=("$2"); shift ;;
    --inner) inner=1 ;;
    --run) run=$2; shift ;;
    *) usage ;;
    esac
    shift
done
[ -n "$data" ] || data=$(dirname "$(readlink -f "$0")")/../data
here=$(dirname "$(readlink -f "$0")")

# One run on a display of its own: prints its three figures on one line.
if [ "$inner" -eq 1 ]; then
    # The harness of the program tests: private user folders, keys through xdotool, game-time marks.
    . "$here/../tests/app/ProgramXvfbSupport.sh"
    raw=$(mktemp)
    out=$(mktemp)
    cd "$data" || fail "no folder $data"
    # Unpaced, as a player runs it.
    SDL_AUDIODRIVER=dummy "$program" -windowed "$time_mark_switch" "${switches[@]}" > "$raw" 2>&1 &
    pid=$!
    # The stamps: each line as it comes.
    tail -s 0.05 -n +1 -F "$raw" 2> /dev/null | while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done > "$out" &
    stamper=$!
    trap 'kill $stamper 2> /dev/null; kill -KILL $pid 2> /dev/null; [ -n "${KEEP_OUT:-}" ] && cp "$out" "$KEEP_OUT.$run"; rm -f "$raw" "$out"; q_remove_user_folders' EXIT
    for _ in $(seq 1 1200); do
        grep -q "main window open" "$out" && break
        kill -0 "$pid" 2> /dev/null || break
        nap 0.1
    done
    grep -q "main window open" "$out" || fail "no main window within two minutes"
    wait_for "Game state pushed: qCEngagementGs"
    hold_key_until space grep -q "Main menu: shown" "$out" || fail "a key did not pass the engagement to the main menu"
    new_game_in_slot_1 0
    for _ in $(seq 1 1200); do
        grep -q "Loading screen (level): hidden" "$out" && break
        kill -0 "$pid" 2> /dev/null || fail "the program ended before the level showed"
        nap 0.1
    done
    stamp() { awk -v text="$1" 'index($0, text) { print $1; exit }' "$out"; }
    chosen=$(awk '/Difficulty select: ".*" chosen/ { print $1; exit }' "$out")
    shown=$(stamp "Loading screen (level): shown")
    applied=$(stamp "Game: level set of level")
    hidden=$(stamp "Loading screen (level): hidden")
    [ -n "$hidden" ] || fail "the loading screen was not hidden within two minutes"
    echo "$chosen $shown $applied $hidden" | awk '{ printf "%.2f %.2f %.2f\n", $4 - $1, $4 - $2, $4 - $3 }'
    kill -TERM "$pid"
    wait "$pid" 2> /dev/null
    exit 0
fi

command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
command -v xdotool > /dev/null 2>&1 || { echo "xdotool is missing: skipped"; exit 77; }
launch=()
[ -n "$cpus" ] && launch=(taskset -c "$cpus")
args=(--inner --data "$data")
for switch in "${switches[@]}"; do args+=(--switch "$switch"); done
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for run in $(seq 1 "$runs"); do
    line=$("${launch[@]}" env -u SDL_VIDEODRIVER bash "$here/../tests/app/XvfbRun.sh" "-screen 0 ${screen}x24 -nolisten tcp" \
        bash "$0" "$program" "${args[@]}" --run "$run" | tail -n 40)
    last=$(echo "$line" | tail -n 1)
    if ! echo "$last" | grep -Eq '^[0-9.]+ [0-9.]+ [0-9.]+$'; then
        echo "FAIL: run $run:"
        echo "$line"
        exit 1
    fi
    echo "$last" >> "$figures"
done
median() { # column
    sort -n -k"$1","$1" "$figures" | awk -v c="$1" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
each() { awk -v c="$1" '{ printf "%s%s", (NR > 1 ? " " : ""), $c }' "$figures"; }
echo "runs=$runs"
echo "to_control_s=$(median 1) [$(each 1)]"
echo "shown_to_control_s=$(median 2) [$(each 2)]"
echo "load_to_control_s=$(median 3) [$(each 3)]"
if [ -n "$max_control" ]; then
    if [ "$(echo "$(median 1) <= $max_control" | bc)" -ne 1 ]; then
        echo "FAIL: New game to control took $(median 1) s, over $max_control"
        exit 1
    fi
fi
echo "passed"
