#!/usr/bin/env bash
# The program keeps its linked GLSL programs in its resource root's "_LocalData" folder and loads
# them on the next run. Cache files the second run loaded, damaged before a third (cut to the format word, cut in
# half, a flipped byte, zeros, another format word), are deleted and written again; an untouched
# one is used as it is; the run reports no GLSL error and exits 0. On an X display
# (RunUnderXvfb.sh, a small screen keeps the frames cheap), from data/.
#
#   ProgramShaderCacheTest.sh <program>
set -u

program=$1
. "$(dirname "$0")/../../app/ProgramXvfbSupport.sh"

# The sample's resource root, from data/.
cache_root="$PWD/TiklinsResources/_LocalData"
saved="$q_user_root/saved"
mkdir -p "$saved"

cache_files() {
    find "$cache_root" -name '*.bin' 2> /dev/null | sort
}

# Waits (at most 90 s) until the game has drawn a second of frames, so that every program of its
# frames is linked and offered to the cache (a loaded machine may still be compiling when its cache
# folder has been quiet for a while), then until the cache holds files and their list has not
# changed for 3 s.
wait_for_settled_cache() {
    local start=$SECONDS last="" now stable=0
    wait_game_time 1
    while [ $((SECONDS - start)) -lt 90 ]; do
        kill -0 "$pid" 2> /dev/null || fail "the program ended by itself"
        now=$(cache_files | xargs -r stat -c '%n %s' 2> /dev/null)
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            stable=$((stable + 1))
            [ "$stable" -ge 6 ] && return 0
        else
            stable=0
        fi
        last=$now
        sleep 0.5
    done
    return 1
}

start_program "$program"
if grep -q "no program binaries on this driver" "$out"; then
    kill -TERM "$pid"
    wait "$pid"
    echo "the driver keeps no program binaries: test skipped"
    exit 77
fi
wait_for_settled_cache || fail "no settled shader cache within 90 s"
stop_program
# A file written again is a new one (files are replaced whole): its inode and time change.
identities() {
    cache_files | xargs -r stat -c '%n %i %Y' | sort
}
first=$(identities)

# A second run loads what the driver takes back; a binary it refuses is built and written again.
start_program "$program"
wait_for_settled_cache || fail "no settled shader cache within 90 s on the second run"
stop_program
mapfile -t files < <(comm -12 <(echo "$first") <(identities) | cut -d' ' -f1)
[ "${#files[@]}" -ge 6 ] || fail "only ${#files[@]} cache files loaded again; six are needed"

# The byte at offset of file xor mask, written in place.
flip_byte() {
    local file=$1 offset=$2 mask=$3 byte
    byte=$(od -An -tu1 -j "$offset" -N 1 "$file" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ mask)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

damage() {
    local kind=$1 file=$2 size
    size=$(stat -c %s "$file")
    case "$kind" in
        word) head -c 4 "$file" > "$file.new" && mv "$file.new" "$file" ;;
        half) head -c $((size / 2)) "$file" > "$file.new" && mv "$file.new" "$file" ;;
        flip) flip_byte "$file" $((size / 2)) 255 ;;
        zeros) head -c "$size" /dev/zero > "$file" ;;
        format) flip_byte "$file" 0 127 ;;
    esac
}

kinds=(word half flip zeros format)
for i in "${!kinds[@]}"; do
    damage "${kinds[$i]}" "${files[$i]}"
    cp "${files[$i]}" "$saved/damaged.$i"
done
# The rest stay as they are.
kept=${files[5]}
kept_identity=$(stat -c '%i %Y' "$kept")

start_program "$program"
wait_for_settled_cache || fail "no settled shader cache within 90 s on the third run"
for i in "${!kinds[@]}"; do
    file=${files[$i]}
    [ -f "$file" ] || fail "${kinds[$i]}: $(basename "$file") was not written again"
    [ "$(stat -c %s "$file")" -gt 4 ] || fail "${kinds[$i]}: $(basename "$file") holds no program"
    cmp -s "$file" "$saved/damaged.$i" && fail "${kinds[$i]}: $(basename "$file") is still the damaged file"
done
[ "$(stat -c '%i %Y' "$kept")" = "$kept_identity" ] || fail "$(basename "$kept") was built again although it was whole"
[ "$(cache_files | wc -l)" -ge "${#files[@]}" ] || fail "fewer cache files than after the first run"
grep "ERROR" "$out" | grep -qi "glsl" && fail "GLSL errors with a damaged cache"
stop_program
echo "passed: ${#files[@]} cache files loaded again, ${#kinds[@]} damaged ones built and kept again"
