#!/usr/bin/env bash
# Runs every command of the README's sample table headless, so that the table cannot go stale:
# each row's program starts, logs the line that shows its sample running, and ends with code 0 on
# SIGINT (Ctrl+C). "bash scripts/run.sh" maps to the given program run from data/, and
# build/release/<root> to <build>/<root>. A row without an expected line below, or an expected line
# without its row, fails the test.
#
#   ReadmeSamplesTest.sh <program> <project folder> <build folder>
set -u

program=$1
project=$2
build=$3
jobs=${Q_README_JOBS:-4}

. "$(dirname "$0")/PrivateUserFolders.sh"

# What each row logs once its sample runs, keyed by the row's level (Sample_X), root folder, or
# its run.sh switches (front-door: none). A level row also has to show its level in the root level set.
declare -A expected=(
    [front-door]="Root: the front door opens"
    ["-skipmenus"]="Sample timer: one second of scene time"
    [Sample_Audio]="Sample audio: "
    [Sample_Beams]="Sample timer: one second of scene time"
    [Sample_CineCamera]="Sample cine camera: "
    [Sample_CineObjects]="Sample cine objects: "
    [Sample_Cutscene]="Cutscene: line "
    [Sample_EntityUi]="Sample timer: one second of scene time"
    [Sample_Flares]="Sample timer: one second of scene time"
    [Sample_ForwardLights]="Sample timer: one second of scene time"
    [Sample_Mechanics]="Sample mechanics: "
    [Sample_Particles]="Sample timer: one second of scene time"
    [Sample_ParticlesUnlit]="Sample timer: one second of scene time"
    [Sample_Sequencer]="Sample sequencer: light on"
    [Sample_Shop]="root level set: .*Sample_Shop"
    [Sample_Spawning]="Sample spawning: "
    [Sample_Tests]="RVO test scene: 8 objects reached their targets without overlap"
    [Sample_Trails]="Sample timer: one second of scene time"
    [Sample_Travel]="Sample player: bump state entered"
    [Sample_Vfx]="Sample vfx: the 440 Hz tone sounds for 1 s"
    [Sample_Video]="Video test: .*small.ogv shown"
    [Sample_Village]="Sample village: four villagers placed"
    [Sample_World]="Sample world: the box rests"
    [toolsample]="Tool sample: panel at "
    [toolsample-Property]="Property sample: placed for "
    [toolsample-Tree]="Tool sample: row 1 \""
    [toolsample-Track]="Tool sample: key frames "
    [toolsample-Controls]="Tool sample: slider at "
    [toolsample-Dock]="Tool sample: dock layout "
    [toolsample-Graph]="Tool sample: graph .* opened"
    [uisample]="Test screen: .* shown"
    [uielements]="Elements screen: .* shown with "
    [enginemenus]="Engine menus: start-up road begins"
    [navsample]="Navigation sample: path status 3, "
    [navdebug]="Path finders sample: path status 3, "
    [lossample]="Line of sight sample: fan of "
)

results="$q_user_root/results"
mkdir -p "$results"

# run_row <n> <key> <folder> <switches...>: runs one row's program in its own user folders and
# writes "ok" or the reason it failed, with its output, to results/<n>.
run_row() {
    local n=$1 key=$2 folder=$3 level="" rc=0 found=""
    shift 3
    local users="$q_user_root/row$n" out="$q_user_root/row$n.log" report="$results/$n"
    mkdir -p "$users"/{home,config,data,cache,state,runtime,tmp}
    chmod 700 "$users/runtime"
    [[ $key == Sample_* ]] && level=$key
    : > "$out"
    (
        cd "$folder" || exit 1
        export HOME="$users/home" XDG_CONFIG_HOME="$users/config" XDG_DATA_HOME="$users/data" \
            XDG_CACHE_HOME="$users/cache" XDG_STATE_HOME="$users/state" \
            XDG_RUNTIME_DIR="$users/runtime" TMPDIR="$users/tmp"
        exec "$program" "$@" -cmdline
    ) > "$out" 2>&1 &
    local pid=$!
    # A sanitized debug program on a loaded machine takes its time: wait on the line, not a clock.
    for _ in $(seq 1 1200); do
        if grep -q -- "${expected[$key]}" "$out"; then found=1; break; fi
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2> /dev/null; then
        kill -INT "$pid"
        wait "$pid" || rc=$?
    else
        wait "$pid" || rc=$?
        rc="ended by itself with code $rc"
    fi
    {
        if [ -z "$found" ]; then
            echo "FAIL: row '$key' never logged \"${expected[$key]}\""
        elif [ -n "$level" ] && ! grep -q "root level set: .*Levels\\\\Game\\\\$level.level.ot" "$out"; then
            echo "FAIL: row '$key' did not load its level"
        elif [ "$rc" != 0 ]; then
            echo "FAIL: row '$key': exit code $rc after SIGINT"
        else
            echo "ok"
        fi
    } > "$report"
    [ "$(head -1 "$report")" = ok ] || { echo "--- its output"; tail -40 "$out"; } >> "$report"
}

# The sample table's rows: "| `command` | what it shows |" in the section "Samples" (other tables
# hold switches and files).
mapfile -t commands < <(sed -n '/^## Samples/,/^## [^S]/s/^| `\([^`]*\)` |.*/\1/p' "$project/README.md")
[ "${#commands[@]}" -gt 0 ] || { echo "FAIL: no sample rows in $project/README.md"; exit 1; }

# Every row is checked before any runs: its form, its expected line and its folder.
declare -A seen=()
keys=() folders=() switch_lists=()
n=0
for command in "${commands[@]}"; do
    n=$((n + 1))
    if [[ $command =~ ^bash\ scripts/run\.sh\ ?(.*)$ ]]; then
        folder="$project/data"
        switches=${BASH_REMATCH[1]}
    elif [[ $command =~ ^\(cd\ build/release/([A-Za-z0-9_-]+)\ \&\&\ \.\./qTiklinsGameDovel\ ?(.*)\)$ ]]; then
        folder="$build/${BASH_REMATCH[1]}"
        switches=${BASH_REMATCH[2]}
        key=${BASH_REMATCH[1]}
    else
        echo "FAIL: row $n's command is of no known form: $command"
        exit 1
    fi
    # The switches as the shell splits them (they are the README's own, quoted for a shell).
    eval "args=($switches)"
    if [[ $command == bash* ]]; then
        key=${switches:-front-door}
        for arg in "${args[@]}"; do
            [[ $arg =~ ^-withlevel=Levels\\Game\\(Sample_[A-Za-z]+)\.level\.ot$ ]] && key=${BASH_REMATCH[1]}
        done
    fi
    [ -n "${expected[$key]+set}" ] || { echo "FAIL: no expected line for the row $command"; exit 1; }
    [ -d "$folder" ] || { echo "FAIL: the row $command has no folder $folder"; exit 1; }
    seen[$key]=1
    keys+=("$key") folders+=("$folder") switch_lists+=("$switches")
done
for key in "${!expected[@]}"; do
    [ -n "${seen[$key]+set}" ] || { echo "FAIL: the README has no row for '$key'"; exit 1; }
done

for i in "${!keys[@]}"; do
    eval "args=(${switch_lists[$i]})"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_row "$i" "${keys[$i]}" "${folders[$i]}" "${args[@]}" &
done
wait

status=0
for report in "$results"/*; do
    [ "$(head -1 "$report")" = ok ] || { cat "$report"; status=1; }
done
[ "$status" -eq 0 ] && echo "passed: ${#commands[@]} rows"
exit "$status"
