#!/usr/bin/env bash
# Runs the program on its sample data for a while and reports its frame rate, resident memory and
# processor use; with limits given, fails (exit 1) when a figure passes one.
#
#   program-figures.sh <program> [options]
#     --mode headless|window  headless: "-cmdline" on the offscreen driver; window: a shown window
#                             on its own virtual X display of --screen (default headless)
#     --seconds N             how long the program runs after its main window opened (default 20)
#     --screen WxH            the virtual display's size in window mode (default 356x200)
#     --cpus LIST             pins the program to these processors (taskset -c LIST)
#     --level                 the sample levels at once ("-skipmenus"), each frame advancing the game
#                             by a fixed step and logging a time mark, so that the marks count frames;
#                             adds level_fps: the median frame rate over 2 s windows from 5 s after
#                             the level's first frame (its loading and first shaders left out)
#                             and level_min_fps: the slowest of those windows
#     --min-level-fps F       fails when level_fps is below F (with --level)
#     --switch S              passes the program switch S as well (repeatable), e.g. -perfprof=PC_Low
#     --data DIR              the folder the program starts in (default: data/ beside bench/)
#     --max-fps F             fails above F frames a second
#     --fps-near F:P          fails unless the rate is within P percent of F
#     --max-rss-growth MIB    fails when the resident memory grows more than MIB after the first 5 s
#     --settled-by LINE       the growth counts from the first sample after 5 s at which the program
#                             has logged LINE (a loaded machine runs the start-up slower than the
#                             clock), and is watched for 10 s at least from there
#     --max-rss MIB           fails when the resident memory passes MIB
#     --max-cpu PERCENT       fails when the processor use after the first 5 s passes PERCENT of
#                             one core
#
# Figures (one "name=value" a line): fps (frames of the root state over the seconds since the main
# window opened: never above the true rate), rss_5s_mib, rss_max_mib, rss_growth_mib (largest
# sample after 5 s minus the one at 5 s), cpu_percent (after 5 s), and of it cpu_rasteriser_percent
# (the software rasteriser's threads, "llvmpipe-N": the driver drawing) and cpu_program_percent
# (every other thread: the program's own work and the driver calls made from it); with --level
# also level_fps, level_min_fps, level_windows (how many windows it is the median of) and window
# (the size the program logged). HOME and the XDG folders are private temporary folders; the machine's load
# shows in every figure but the frame cap and the memory growth.
#
# The sample levels on software rendering in a 1280 x 720 window, on 2 cores (the virtual display
# on them too):
#   taskset -c 0,1 bench/program-figures.sh build/release/qTiklinsGameDovel --mode window \
#       --screen 1280x720 --level --seconds 20 --switch -perfprof=PC_Low
# "-passtimes" (the program's developer switch) logs where the frames of such a run go, layer by
# layer, and each program's first use with its time ("Render: program ... first used").
set -u

usage() {
    sed -n '2,43p' "$0" >&2
    exit 2
}

[ $# -ge 1 ] || usage
program=$(readlink -f "$1")
shift
mode=headless seconds=20 screen=356x200 cpus="" data=""
max_fps="" fps_near="" max_growth="" max_rss="" max_cpu="" settled="" inner=0 level=0 min_level_fps=""
switches=()
while [ $# -gt 0 ]; do
    case "$1" in
    --mode) mode=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --screen) screen=$2; shift ;;
    --cpus) cpus=$2; shift ;;
    --data) data=$2; shift ;;
    --max-fps) max_fps=$2; shift ;;
    --fps-near) fps_near=$2; shift ;;
    --max-rss-growth) max_growth=$2; shift ;;
    --max-rss) max_rss=$2; shift ;;
    --max-cpu) max_cpu=$2; shift ;;
    --settled-by) settled=$2; shift ;;
    --inner) inner=1 ;;
    --level) level=1 ;;
    --min-level-fps) min_level_fps=$2; shift ;;
    --switch) switches+=("$2"); shift ;;
    *) usage ;;
    esac
    shift
done
[ -n "$data" ] || data=$(dirname "$(readlink -f "$0")")/../data

# Window mode runs the rest on a virtual display of its own.
if [ "$mode" = window ] && [ "$inner" -eq 0 ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: skipped"
        exit 77
    fi
    args=(--mode window --seconds "$seconds" --data "$data" --inner)
    [ -n "$cpus" ] && args+=(--cpus "$cpus")
    [ -n "$max_fps" ] && args+=(--max-fps "$max_fps")
    [ -n "$fps_near" ] && args+=(--fps-near "$fps_near")
    [ -n "$max_growth" ] && args+=(--max-rss-growth "$max_growth")
    [ -n "$max_rss" ] && args+=(--max-rss "$max_rss")
    [ -n "$max_cpu" ] && args+=(--max-cpu "$max_cpu")
    [ -n "$settled" ] && args+=(--settled-by "$settled")
    [ "$level" -eq 1 ] && args+=(--level)
    [ -n "$min_level_fps" ] && args+=(--min-level-fps "$min_level_fps")
    for switch in "${switches[@]}"; do args+=(--switch "$switch"); done
    exec env -u SDL_VIDEODRIVER bash "$(dirname "${BASH_SOURCE[0]}")/../tests/app/XvfbRun.sh" "-screen 0 ${screen}x24 -nolisten tcp" bash "$0" "$program" "${args[@]}"
fi

home=$(mktemp -d)
out=$(mktemp)
marks=$(mktemp)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null
    [ -n "${KEEP_OUT:-}" ] && cp "$out" "$KEEP_OUT"
    rm -rf "$home" "$out" "$marks"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- program output (last lines)"
    tail -n 30 "$out"
    exit 1
}

mkdir -p "$home/config" "$home/data" "$home/cache"
launch=()
[ -n "$cpus" ] && launch=(taskset -c "$cpus")
program_args=("${switches[@]}")
[ "$mode" = headless ] && program_args+=(-cmdline)
# One mark a frame: the game's step and the marks' spacing are the same 1/50 s (time marks reached
# within half a millisecond count, so float sums of the step land on them).
step=0.02
if [ "$level" -eq 1 ]; then
    program_args+=(-skipmenus -windowed -fixedframetime=$step
        "-logtimeat=$(LC_ALL=C seq -s, $step $step $(echo "($seconds + 130) * 60 * $step" | bc))")
fi
cd "$data" || fail "no folder $data"
if [ "$mode" = headless ]; then
    export SDL_VIDEODRIVER=offscreen
fi
# Under AddressSanitizer freed blocks wait in a quarantine of 256 MiB: memory that only looks held.
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=0:detect_leaks=0} \
    "${launch[@]}" "$program" "${program_args[@]}" > "$out" 2>&1 &
pid=$!

for _ in $(seq 1 1200); do
    grep -q "main window open" "$out" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
grep -q "main window open" "$out" || fail "no main window within two minutes"
opened=$(date +%s.%N)

rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2> /dev/null; }
# User and system ticks of the process.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat" 2> /dev/null; }
# The same for the threads of the software rasteriser (0 without one).
rasteriser_ticks() {
    local sum=0 task name ticks
    for task in /proc/"$pid"/task/*; do
        name=$(cat "$task/comm" 2> /dev/null) || continue
        case "$name" in llvmpipe-*) ;; *) continue ;; esac
        # The fields after the name, which ends at the last ")": user and system ticks are 12th and 13th.
        ticks=$(sed 's/.*) //' "$task/stat" 2> /dev/null | awk '{print $12 + $13}')
        [ -n "$ticks" ] && sum=$((sum + ticks))
    done
    echo "$sum"
}

sleep 5
kill -0 "$pid" 2> /dev/null || fail "the program ended by itself"
end=$(echo "$opened + $seconds" | bc)
if [ -n "$settled" ]; then
    # At most two minutes; the growth is then watched for at least 10 s more.
    limit=$(echo "$opened + 120" | bc)
    until grep -qF -- "$settled" "$out"; do
        [ "$(echo "$(date +%s.%N) < $limit" | bc)" -eq 1 ] || fail "'$settled' was not logged within two minutes"
        kill -0 "$pid" 2> /dev/null || fail "the program ended by itself"
        sleep 0.2
    done
    watch_end=$(echo "$(date +%s.%N) + 10" | bc)
    [ "$(echo "$watch_end > $end" | bc)" -eq 1 ] && end=$watch_end
fi
rss5=$(rss_kib)
ticks5=$(cpu_ticks)
raster5=$(rasteriser_ticks)
t5=$(date +%s.%N)
rss_max=$rss5
# With --level: "seconds marks" samples into marks, from 5 s after the level's first mark on.
level_start=""
count_marks() { grep -c "time mark at" "$out"; }
while [ "$(echo "$(date +%s.%N) < $end" | bc)" -eq 1 ] || { [ "$level" -eq 1 ] && [ -z "$level_start" ]; }; do
    sleep 0.5
    kill -0 "$pid" 2> /dev/null || fail "the program ended by itself"
    rss=$(rss_kib)
    [ -n "$rss" ] && [ "$rss" -gt "$rss_max" ] && rss_max=$rss
    if [ "$level" -eq 1 ]; then
        now=$(date +%s.%N)
        count=$(count_marks)
        if [ -z "$level_start" ] && [ "$count" -gt 0 ]; then
            level_start=$now
            # The figure's seconds count from the level's first frame.
            end=$(echo "$now + 5 + $seconds" | bc)
        fi
        [ -n "$level_start" ] && [ "$(echo "$now >= $level_start + 5" | bc)" -eq 1 ] && echo "$now $count" >> "$marks"
        [ -z "$level_start" ] && [ "$(echo "$now > $opened + 120" | bc)" -eq 1 ] && fail "no time mark within two minutes"
    fi
done
ticks_end=$(cpu_ticks)
raster_end=$(rasteriser_ticks)
t_end=$(date +%s.%N)
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"

frames=$(sed -n 's/.*the root state ran \([0-9]*\) frames.*/\1/p' "$out" | tail -n 1)
[ -n "$frames" ] || fail "no frame count in the program's output"
hz=$(getconf CLK_TCK)
fps=$(echo "scale=2; $frames / ($t_end - $opened)" | bc)
cpu=$(echo "scale=1; 100 * ($ticks_end - $ticks5) / $hz / ($t_end - $t5)" | bc)
cpu_raster=$(echo "scale=1; 100 * ($raster_end - $raster5) / $hz / ($t_end - $t5)" | bc)
cpu_program=$(echo "scale=1; $cpu - $cpu_raster" | bc)
mib() { echo "scale=1; $1 / 1024" | bc; }
echo "mode=$mode"
echo "seconds=$seconds"
echo "frames=$frames"
echo "fps=$fps"
echo "rss_5s_mib=$(mib "$rss5")"
echo "rss_max_mib=$(mib "$rss_max")"
echo "rss_growth_mib=$(mib $((rss_max - rss5)))"
echo "cpu_percent=$cpu"
echo "cpu_rasteriser_percent=$cpu_raster"
echo "cpu_program_percent=$cpu_program"
level_fps=""
if [ "$level" -eq 1 ]; then
    # Frame rates over windows of at least 2 s, each starting where the last ended; their median.
    rates=$(awk 'NR == 1 { t = $1; c = $2; next }
                 $1 - t >= 2 { printf "%.2f\n", ($2 - c) / ($1 - t); t = $1; c = $2 }' "$marks" | sort -n)
    windows=$(echo "$rates" | grep -c .)
    [ "$windows" -gt 0 ] || fail "no 2 s window of frames after the level loaded"
    level_fps=$(echo "$rates" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    echo "window=$(sed -n 's/.*main window open (\([0-9]*x[0-9]*\)).*/\1/p' "$out" | head -1)"
    echo "level_fps=$level_fps"
    echo "level_min_fps=$(echo "$rates" | head -1)"
    echo "level_windows=$windows"
fi

status=0
check() { # description, condition for bc
    if [ "$(echo "$2" | bc)" -ne 1 ]; then
        echo "FAIL: $1"
        status=1
    fi
}
[ -n "$max_fps" ] && check "$fps frames a second, above $max_fps" "$fps <= $max_fps"
if [ -n "$fps_near" ]; then
    target=${fps_near%%:*} percent=${fps_near##*:}
    check "$fps frames a second, not within $percent % of $target" \
        "$fps >= $target * (100 - $percent) / 100 && $fps <= $target * (100 + $percent) / 100"
fi
[ -n "$max_growth" ] && check "resident memory grew $(mib $((rss_max - rss5))) MiB after 5 s, over $max_growth" \
    "$rss_max - $rss5 < $max_growth * 1024"
[ -n "$max_rss" ] && check "resident memory reached $(mib "$rss_max") MiB, over $max_rss" "$rss_max <= $max_rss * 1024"
[ -n "$min_level_fps" ] && check "$level_fps frames a second on the level, below $min_level_fps" "$level_fps >= $min_level_fps"
[ -n "$max_cpu" ] && check "$cpu % of a core, over $max_cpu" "$cpu <= $max_cpu"
[ "$status" -eq 0 ] && echo "passed"
exit $status
