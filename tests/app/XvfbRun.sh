#!/usr/bin/env bash
# XvfbRun.sh "<Xvfb arguments>" <command...>: runs the command on a virtual X display of its own.
# Xvfb picks a display number no other server uses on any of its sockets (-displayfd): a number
# chosen by looking at lock files alone can belong to a server this machine's other containers
# run, whose socket a client reaches first and which refuses our cookie. The cookie is written
# for any display number, since the number is known only once the server runs.
set -u
server_args=$1
shift
command -v Xvfb > /dev/null 2>&1 || { echo "Xvfb is missing: test skipped"; exit 77; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX") || exit 1
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
auth=$folder/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# One entry of family "wild" (0xffff) with an empty address and display number: it matches every
# display. Lengths are big-endian 16-bit, then the bytes.
{
    printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x10'
    printf "$(printf '%s' "$cookie" | sed 's/../\\x&/g')"
} > "$auth"
mkfifo "$folder/number"
# shellcheck disable=SC2086
Xvfb -displayfd 3 $server_args -auth "$auth" 3> "$folder/number" > "$folder/log" 2>&1 &
xvfb_pid=$!
number=
read -r -t 60 number < "$folder/number"
if [ -z "$number" ]; then
    echo "Xvfb did not start:"; cat "$folder/log"
    exit 1
fi
DISPLAY=:$number XAUTHORITY=$auth "$@"
