#!/usr/bin/env bash
# Runs every ratio row of the benchmarks once (each row times its two sides in alternating pairs
# and compares their medians) and prints one table: row, figure, goal, and "miss" where the figure
# is outside its goal; exits 1 when one is. The rows bound by the machine's last-level cache have
# no goal and are printed beside the cache's own latency rows (CacheLatency/MB, nanoseconds a
# dependent load takes over MB megabytes). The task set splits a set into jobs by the worker
# count (one job below three processors), so its throughput row has no goal either.
#
#   ratio-table.sh [bench folder]    (default: build/release/bench beside this script's folder)
#
# Pin it with taskset to run it on chosen processors.
set -u
dir=${1:-$(dirname "$(readlink -f "$0")")/../build/release/bench}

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
    "bench_partitioning|^SimplifyRatio|ratio|<= 1.2|mesh simplify / meshoptimizer"
    "bench_navigation|^GatherRatio|ratio|<= 1.2|shape gather / bare mesh calls"
    "bench_maths|^Mat4ProductFourFloatRatio|ratio|<= 1.0|four-float 4x4 product / GLM"
    "bench_maths|^MatrixFromQuaternionMat3Ratio|ratio|<= 1.0|quaternion to matrix / GLM mat3_cast"
    "bench_maths|^MatrixFromQuaternionMat4Ratio|ratio|<= 1.0|quaternion to matrix / GLM mat4_cast"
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

status=0
printf '%-52s %9s  %-8s\n' "row" "figure" "goal"
for row in "${rows[@]}"; do
    IFS='|' read -r program filter name goal label <<< "$row"
    line=$("$dir/$program" --benchmark_filter="$filter" 2>/dev/null | grep -E "^${filter#^}" | head -1)
    value=$(printf '%s' "$line" | counter "$name")
    verdict=""
    if [ -z "$value" ]; then
        value="-"
        verdict="no figure"
        status=1
    elif [ "$goal" != "-" ]; then
        read -r op limit <<< "$goal"
        if ! awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN { exit !(op == "<=" ? v <= l : v >= l) }'; then
            verdict="miss"
            status=1
        fi
    fi
    printf '%-52s %9s  %-8s %s\n' "$label" "$value" "$goal" "$verdict"
done

# Beside them the cache's floor: nanoseconds a dependent load takes over 2 to 64 MB, and the
# collision bodies' nanoseconds per body at 1,000 and 10,000 (cache-bound, no goal).
"$dir/bench_navigation" --benchmark_filter='^CacheLatency|^CollisionGpn' 2>/dev/null | grep -E '^(CacheLatency|CollisionGpn)' |
    while read -r name rest; do
        printf '  %-50s %9s ns\n' "$name" "$(printf '%s' "$rest" | counter '\(ns\|body\)')"
    done
exit $status
