#!/usr/bin/env bash
# The program on an X display (RunUnderXvfb.sh gives one), headless ("-cmdline") so that no
# message box waits: it logs the OpenGL renderer and version of its context; with a driver that
# offers only OpenGL 2.1 it reports the version at Error and exits with code 1.
set -u
program=$1
. "$(dirname "$0")/../../app/PrivateUserFolders.sh"
out=$(mktemp)

fail() {
    echo "FAIL: $*"
    echo "--- program output"; cat "$out"
    exit 1
}

"$program" -cmdline > "$out" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
    grep -q "main window open" "$out" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
grep -q 'OpenGL: renderer ".\+", vendor ".*", version "[0-9]' "$out" || { kill -KILL "$pid"; fail "no renderer and version"; }
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"

rc=0
MESA_GL_VERSION_OVERRIDE=2.1 timeout 60 "$program" -cmdline > "$out" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc with OpenGL 2.1 (1 expected)"
grep -q "ERROR.*Your OpenGl version appears to be lower than 3.0" "$out" || fail "no error naming the version"
grep -q "Version:  2.1" "$out" || fail "the message does not name 2.1"
echo "passed"
