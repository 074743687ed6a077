#!/usr/bin/env bash
# The program started on a saved settings profile (written by "qrsc settings" into the test's own
# user folders): the main window opens windowed as the profile says, and once the game starts every
# value is in effect: the render pipeline's gamma factor, SSAO, bloom and depth of field, the
# vertical sync, the quest hints, the voice language and the audio output driver.
#
#   SettingsAtStartTest.sh <program> <qrsc>
set -u

if [ -z "${Q_SETTINGS_START_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_SETTINGS_START_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
qrsc=$2

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

"$qrsc" settings windowed=1 gamma=0.9 ssao=0 bloom=0 dof=0 vsync=0 hints=0 voice=2 driver=0 > /dev/null ||
    fail "qrsc could not write the settings profile"

start_program "$program"
wait_for "Game: the main window from the settings profile: [0-9]*x[0-9]* windowed"
wait_for "Game: render values from the settings profile (gamma factor 0.60, SSAO off, bloom off, depth of field off, vertical sync off)"
wait_for "Settings: quest hints hidden"
wait_for "Settings: voices in DE"
wait_for "Settings: audio output driver 0 of"
stop_program
echo "passed"
