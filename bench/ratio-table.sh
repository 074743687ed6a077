#!/usr/bin/env bash
# Runs every ratio row of the benchmarks (each run of a row times its two sides in alternating
# pairs and compares their medians) RUNS times, at least 3, the rows taking turns, and prints one
# table: row, the median of its runs, their spread, goal, and "miss" where the median is outside
# its goal; exits 1 when one is. One run of the table is a verdict: a load swing during one run of
# a row moves its spread, not its figure. The rows bound by the machine's last-level cache have
# no goal and are printed beside the cache's own latency rows (CacheLatency/MB, nanoseconds a
# dependent load takes over MB megabytes). The task set splits a set into jobs by the worker
# count (one job below three processors), so its throughput row has no goal either.
#
#   [RUNS=n] ratio-table.sh [bench folder]    (default: build/release/bench beside this script's
#                                               folder; RUNS 3, never fewer)
#
# Pin it with taskset to run it on chosen processors.
set -u
dir=${1:-$(dirname "$(readlink -f "$0")")/../build/release/bench}
runs=${RUNS:-3}
[ "$runs" -ge 3 ] 2>/dev/null || runs=3

# program | benchmark filter | counter | goal ("<= x", ">= x" or "-") | what it compares
rows=(
    "bench_audio|^DecodeRatio|ratio|<= 1.1|Vorbis decode / libvorbisfile"
    "bench_app|^TaskSet1000Ratio|throughput_ratio|-|task set of 1,000, throughput / oneTBB (2 cores: 1 job)"
    "bench_app|^EmptyForkJoinRatio/per_processor:0|ratio|<= 3|empty fork/join / oneTBB"
    "bench_app|^EmptyForkJoinRatio/per_processor:1|ratio|<= 3|fork/join of one item a processor / oneTBB"
    "bench_game_framework|^LevelScaleRatio/binary:0|x_10k_per_object|<= 1.5|text level load + join per object, 100k / 10k"
    "bench_game_framework|^LevelScaleRatio/binary:1|x_10k_per_object|<= 1.5|binary level load + join per object, 100k / 10k"
    "bench_world|^HeroFrameRatio|x_10k_per_frame|<= 1.2|hero frame beside 100k / 10k inert objects"
    "bench_world|^BM_TileMeshRatio|ratio|<= 1.5|height-map tile meshes / plain loop"
    "bench_world|^BM_TileMeshRatio|floor|-|  its floor: plain loop keeping every tile / one buffer"
    "bench_world|^BM_DecalClipRatio|ratio|<= 1.5|decal clip / plain clip"
    "bench_serialisation|^BinaryLoadRatio|ratio|-|object binary load / cereal"
    "bench_partitioning|^OctreeRatio/0|ratio|<= 1.5|octree move + Update / btDbvt"
    "bench_partitioning|^OctreeRatio/1|ratio|-|octree box queries / btDbvt"
    "bench_partitioning|^OctreeRatio/2|ratio|<= 1.5|octree frustum queries / btDbvt"
    "bench_partitioning|^OctreeRatio/3|ratio|<= 1.5|octree frame / btDbvt"
    "bench_partitioning|^OctreeRatio/4|ratio|<= 1.5|octree ground frame / btDbvt"
    "bench_partitioning|^QuadTreeRatio/0|ratio|<= 1.5|quadtree move + Update / btDbvt"
    "bench_partitioning|^QuadTreeRatio/1|ratio|-|quadtree box queries / btDbvt"
    "bench_partitioning|^QuadTreeRatio/4|ratio|<= 1.5|quadtree ground frame / btDbvt"
    "bench_partitioning|^OctreeTearDownRatio|x_1k_10k|<= 1.2|octree tear-down per agent, 10k / 1k"
    "bench_partitioning|^OctreeTearDownRatio|x_1k_100k|<= 1.2|octree tear-down per agent, 100k / 1k"
    "bench_partitioning|^SimplifyRatio|ratio|<= 1.2|mesh simplify / meshoptimizer"
    "bench_navigation|^GatherRatio|ratio|<= 1.2|shape gather / bare mesh calls"
    "bench_maths|^Mat4ProductFourFloatRatio|ratio|<= 1.0|four-float 4x4 product / GLM"
    "bench_maths|^MatrixFromQuaternionMat3Ratio|ratio|<= 1.0|quaternion to matrix / GLM mat3_cast"
    "bench_maths|^MatrixFromQuaternionMat4Ratio|ratio|<= 1.0|quaternion to matrix / GLM mat4_cast"
    "bench_maths|^SlerpRatio|ratio|<= 1.0|slerp / glm::slerp"
    "bench_navigation|^OccluderScaleRatio|ratio|<= 1.2|line of sight per occluder, 500 / 50 occluders"
    "bench_audio|^MixRatio|ratio|<= 1.5|audio mix of 32 voices / plain float loop"
    "bench_audio|^MixRatio|floor|-|  its floor: the bytes it touches / plain loop"
    "bench_navigation|^DetectorsRatio|ratio|-|detectors per entity, 10k / 1k (cache-bound)"
    "bench_navigation|^GroupSteeringRatio|ratio|-|group steering per entity, 10k / 1k (cache-bound)"
    "bench_game|^AggroRatio|ratio|-|aggro per enemy, 2,000 / 200 (cache-bound)"
)

# The value of counter in a console line of Google Benchmark ("name=value": k and M multiply,
# a time per item reads in nanoseconds).
counter() {
    tr ' ' '\n' | sed -n "s/^$1=//p" | head -1 |
        awk '{ v = $0; m = 1
               if (v ~ /us$/) m = 1e3; else if (v ~ /ms$/) m = 1e6; else if (v ~ /k$/) m = 1e3; else if (v ~ /M$/) m = 1e6
               sub(/(ns|us|ms|k|M)$/, "", v); printf "%.3f", v * m }'
}

# The median of the figures on standard input, one a line ("-" when there are none).
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) printf "%.3f", v[(NR + 1) / 2];
                                        else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Each program and filter runs once a round, every row's program in turn, so that the runs of one
# row lie apart in time; the outputs are kept per run.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
jobs=()
for row in "${rows[@]}"; do
    IFS='|' read -r program filter _ <<< "$row"
    job="$program|$filter"
    case " ${jobs[*]-} " in *" $job "*) ;; *) jobs+=("$job") ;; esac
done
for ((run = 1; run <= runs; ++run)); do
    for j in "${!jobs[@]}"; do
        IFS='|' read -r program filter <<< "${jobs[$j]}"
        "$dir/$program" --benchmark_filter="$filter" 2>/dev/null | grep -E "^${filter#^}" | head -1 > "$out/$j.$run"
    done
done

status=0
printf '%-52s %9s  %-15s  %-8s\n' "row" "figure" "runs' spread" "goal"
for row in "${rows[@]}"; do
    IFS='|' read -r program filter name goal label <<< "$row"
    for j in "${!jobs[@]}"; do [ "${jobs[$j]}" = "$program|$filter" ] && break; done
    figures=$(for ((run = 1; run <= runs; ++run)); do counter "$name" < "$out/$j.$run"; echo; done | grep -v '^$')
    value=$(printf '%s\n' "$figures" | grep -v '^$' | median)
    spread="-"
    [ -n "$figures" ] && spread=$(printf '%s\n' "$figures" | sort -g | sed -n '1p;$p' | paste -sd' ' | awk '{ printf "%s-%s", $1, $2 }')
    verdict=""
    if [ "$value" = "-" ] || [ "$(printf '%s\n' "$figures" | wc -l)" -lt "$runs" ]; then
        verdict="no figure in every run"
        status=1
    elif [ "$goal" != "-" ]; then
        read -r op limit <<< "$goal"
        if ! awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN { exit !(op == "<=" ? v <= l : v >= l) }'; then
            verdict="miss"
            status=1
        fi
    fi
    printf '%-52s %9s  %-15s  %-8s %s\n' "$label" "$value" "$spread" "$goal" "$verdict"
done

# Beside them the cache's floor: nanoseconds a dependent load takes over 2 to 64 MB, and the
# collision bodies' nanoseconds per body at 1,000 and 10,000 (cache-bound, no goal).
"$dir/bench_navigation" --benchmark_filter='^CacheLatency|^CollisionGpn' 2>/dev/null | grep -E '^(CacheLatency|CollisionGpn)' |
    while read -r name rest; do
        printf '  %-50s %9s ns\n' "$name" "$(printf '%s' "$rest" | counter '\(ns\|body\)')"
    done
exit $status
