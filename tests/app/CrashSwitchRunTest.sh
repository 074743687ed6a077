#!/usr/bin/env bash
# The developers' crash switch through the program: headless, "-crash" ends the program with an
# arithmetic fault once it has started, and the crash filter leaves one report folder below the
# user's crash-report root, holding the executable, its information text and its backtrace.
#
#   CrashSwitchRunTest.sh <program>
set -u

program=$1
. "$(dirname "$0")/PrivateUserFolders.sh"
out=$q_user_root/program.log
root=$XDG_DATA_HOME/LumethCrashReport

fail() {
    echo "FAIL: $*"
    echo "--- program output"
    cat "$out"
    echo "--- report root"
    ls -laR "$root"
    exit 1
}

# Reports are written only where the root folder exists.
mkdir -p "$root"
# The sanitizers would take the fault for themselves: leave it to the program's own filter.
ASAN_OPTIONS=handle_sigfpe=0:detect_leaks=0 UBSAN_OPTIONS=handle_sigfpe=0 SDL_VIDEODRIVER=offscreen \
    timeout 60 "$program" -cmdline -crash > "$out" 2>&1
status=$?
# 128 + SIGFPE (8) from the shell.
[ "$status" -eq 136 ] || fail "exit status $status, not the arithmetic fault's"

reports=("$root"/Minidump-*)
[ "${#reports[@]}" -eq 1 ] && [ -d "${reports[0]}" ] || fail "not one report folder below $root"
report=${reports[0]}
[ "$(stat -c %a "$report")" = 700 ] || fail "the report folder is not private"
exe=$(basename "$program")
for file in "$exe" "${exe}_info.txt" "${exe}_backtrace.txt"; do
    [ -s "$report/$file" ] || fail "no $file in the report"
done
grep -q 'SIGFPE' "$report/${exe}_backtrace.txt" || fail "the backtrace does not name SIGFPE"
echo "PASS: one report in $(basename "$report")"
