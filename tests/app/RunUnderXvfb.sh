#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (XvfbRun.sh) with the X11 video driver, or
# reports the test as skipped (exit code 77) when Xvfb is missing.
set -u
if ! command -v xvfb-run > /dev/null 2>&1; then
    echo "xvfb-run is missing: test skipped"
    exit 77
fi
# Q_XVFB_SCREEN: another screen (the program's window is at most its size).
exec env -u SDL_VIDEODRIVER bash "$(dirname "${BASH_SOURCE[0]}")/XvfbRun.sh" "-screen 0 ${Q_XVFB_SCREEN:-1280x720x24} -nolisten tcp" "$@"
