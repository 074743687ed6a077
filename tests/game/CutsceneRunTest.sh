#!/usr/bin/env bash
# The cutscene sample in the program, on a 320 x 180 virtual X screen with private user folders,
# the cutscene sample level loaded beside the root's (-withlevel=). The log shows the sample
# cinematic's end, the quest cutscene counted as playing, its three lines in order, the line without
# voice lasting 3 s of game time, the voiced ones playing their voices and moving on when a voice
# ends, the dialog's end and the cutscene counted no more.
# A PrintScreen picture during the first line shows the line box's frame colour in the lower third
# and no heart of the gameplay HUD. Then the villager's secondary conversations: a picture of each
# line shows the dialogue box, with the next-line marker on each conversation's first line only.
# The pictures are kept on failure.
#
#   CutsceneRunTest.sh <program> <colour_check>
set -u

if [ -z "${Q_CUTSCENE_RUN_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_CUTSCENE_RUN_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 320x180x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
height=180
# The line box's frame colour and the full heart's red (qrsc mkhud).
line_box="40,110,210"
heart="230,30,50"
. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"

# The game time of the last time mark before the first line holding $1.
time_of() {
    awk -F'time mark at ' -v what="$1" 'NF > 1 { split($2, at, " "); t = at[1] } index($0, what) { print t + 0; exit }' "$out"
}
# The game time of the last time mark before line number $1.
time_of_line() {
    awk -F'time mark at ' -v upto="$1" 'NF > 1 { split($2, at, " "); t = at[1] } NR == upto { print t + 0; exit }' "$out"
}
# The line number of the first line holding $1.
line_of() {
    grep -n -F -- "$1" "$out" | head -n 1 | cut -d: -f1
}

start_program "$program" "-withlevel=Levels\\Game\\Sample_Cutscene.level.ot"
wait_for "root level set: .*Levels\\\\Game\\\\Sample_Cutscene.level.ot"
wait_for "Cutscene: line CUT_SAMPLE_Q01_L01_X_BRWN"
# Past the line box's fade in, well inside the line's 3 s.
wait_game_time 0.6
hold_key_until Print logged 1 'Screenshot: .*\.png' || fail "no screenshot logged after the screenshot key"
shot=$(logged_pictures | head -n 1)
[ -f "$shot" ] || fail "the logged screenshot $shot is missing"
cp "$shot" "$shot.kept"
wait_for "Cutscene Playing Count 0"

for what in "Sample cinematic: ended" "Cutscene Playing Count 1" "Sample cutscene: dialog ended"; do
    [ -n "$(line_of "$what")" ] || fail "'$what' was not logged"
done
first=$(line_of "Cutscene: line CUT_SAMPLE_Q01_L01_X_BRWN")
second=$(line_of "Cutscene: line CUT_SAMPLE_Q01_L02_X_SPC")
third=$(line_of "Cutscene: line CUT_SAMPLE_Q01_L03_X_BRWN")
[ -n "$first" ] && [ -n "$second" ] && [ -n "$third" ] || fail "a line of the dialog was not shown"
[ "$first" -lt "$second" ] && [ "$second" -lt "$third" ] || fail "the lines were not shown in order"
[ "$(line_of "Cutscene Playing Count 1")" -lt "$first" ] || fail "the cutscene was not counted before its first line"
[ "$third" -lt "$(line_of "Sample cutscene: dialog ended")" ] || fail "the dialog ended before its last line"
[ "$(line_of "Sample cutscene: dialog ended")" -lt "$(line_of "Cutscene Playing Count 0")" ] ||
    fail "the cutscene was counted no more before its dialog ended"

# The first line has no voice and stays 3 s of game time (give or take a mark and a frame); the
# second plays its voice of the sample bank (1.5 s) and moves on when the voice ends: its voice's end
# comes between the two lines, the third line a few frames after it. How long the voice lasts in game
# time follows the audio device's clock, not the game's: a loaded machine feeds the device late, and
# its frames, at most a tenth of a second of game time each, come slower than the device plays (at two
# frames a second the 1.5 s voice lasts 0.3 s of game time), so only that least is checked.
for pair in "L01_X_BRWN L02_X_SPC 2.75 3.25" "L02_X_SPC L03_X_BRWN 0.3 -"; do
    read -r from to least most <<< "$pair"
    gap=$(awk -v a="$(time_of "Cutscene: line CUT_SAMPLE_Q01_$from")" -v b="$(time_of "Cutscene: line CUT_SAMPLE_Q01_$to")" \
        'BEGIN { print b - a }')
    awk -v g="$gap" -v l="$least" -v m="$most" 'BEGIN { exit !(g >= l && (m == "-" || g <= m)) }' ||
        fail "the line $from lasted $gap s, not between $least and $most s"
done
ended=$(awk -v after="$second" 'NR > after && index($0, "Cutscene: voice ended (its line moves on)") { print NR; exit }' "$out")
[ -n "$ended" ] && [ "$ended" -lt "$third" ] || fail "the second line's voice did not end before the third line"
late=$(awk -v a="$(time_of_line "$ended")" -v b="$(time_of "Cutscene: line CUT_SAMPLE_Q01_L03_X_BRWN")" 'BEGIN { print b - a }')
awk -v g="$late" 'BEGIN { exit !(g <= 0.3) }' || fail "the third line came $late s of game time after the voice ended"
grep -qF "Cutscene: voice of CUT_SAMPLE_Q01_L01_X_BRWN" "$out" && fail "the first line, without voice, played one"
for voiced in L02_X_SPC L03_X_BRWN; do
    [ -n "$(line_of "Cutscene: voice of CUT_SAMPLE_Q01_$voiced")" ] || fail "the line $voiced played no voice"
done

[ "$(line_of "Screenshot: ")" -lt "$second" ] || fail "the picture was taken after the first line (kept: $shot.kept)"
box=$("$colour_check" "$shot.kept" "$line_box" 20 200 box) || fail "no line box in the picture (kept: $shot.kept)"
echo "$box" | awk -v h="$height" '{ exit !($5 >= h * 2 / 3 - 1) }' ||
    fail "the line box ($box) reaches above the lower third (kept: $shot.kept)"
"$colour_check" "$shot.kept" "$heart" 30 20 > /dev/null && fail "the gameplay HUD's heart shows in the picture (kept: $shot.kept)"

# The villager's two secondary conversations, two lines each: every line shows in the dialogue box,
# the first of each with the next-line marker (white) in the box's lower right corner, the second
# without it. The program stands from the line's start to its picture, taken a frame or two on.
shots=("$shot.kept")
shot_count=1
secondary_shot() {
    local id=$1 marker=$2 box left top right bottom corner
    program_stopped
    run_stepped_until grep -qF "Cutscene: line $id" "$out" || fail "the secondary line $id was not shown"
    shot_count=$((shot_count + 1))
    hold_key_stepped Print logged "$shot_count" 'Screenshot: .*\.png' || fail "no screenshot logged during the line $id"
    shot=$(logged_pictures | sed -n "${shot_count}p")
    [ -f "$shot" ] || fail "the logged screenshot $shot is missing"
    shots+=("$shot")
    box=$("$colour_check" "$shot" "$line_box" 20 200 box) || fail "no dialogue box during the line $id (kept: ${shots[*]})"
    read -r _ _ _ left top right bottom <<< "$box"
    [ "$top" -ge $((height / 2)) ] || fail "the dialogue box ($box) of the line $id is not in the lower half (kept: ${shots[*]})"
    # The marker's place (qrsc mkhud): a square a fifth of the box high, centred at 95 % across and
    # 85 % down the box; looked at twice its size. The program's version text crosses it, with
    # less than half the white of the marker's square.
    cx=$((left + 95 * (right - left) / 100))
    cy=$((top + 85 * (bottom - top) / 100))
    r=$(((bottom - top) / 5))
    corner="$((cx - r)),$((cy - r)),$((cx + r)),$((cy + r))"
    if [ "$marker" = yes ]; then
        "$colour_check" "$shot" 255,255,255 40 60 box "$corner" > /dev/null ||
            fail "the line $id, another following, shows no next-line marker in $corner (kept: ${shots[*]})"
    else
        "$colour_check" "$shot" 255,255,255 40 60 box "$corner" > /dev/null &&
            fail "the last line $id shows the next-line marker in $corner (kept: ${shots[*]})"
    fi
    return 0
}
secondary_shot SEC_SAMPLE_S01_L01_X_VILD yes
secondary_shot SEC_SAMPLE_S01_L02_X_VILD no
secondary_shot SEC_SAMPLE_S02_L01_X_VILD yes
secondary_shot SEC_SAMPLE_S02_L02_X_VILD no
# The first lines' pictures came while they stood: before the second lines.
for n in 1 2; do
    picture=$(awk -v want=$((2 * n)) '/Screenshot: / && ++seen == want { print NR; exit }' "$out")
    next=$(line_of "Cutscene: line SEC_SAMPLE_S0${n}_L02_X_VILD")
    [ -n "$picture" ] && [ -n "$next" ] && [ "$picture" -lt "$next" ] ||
        fail "the picture of the conversation $n's first line came after its second line (kept: ${shots[*]})"
done
program_running
stop_program
rm -f "${shots[@]}"
echo "passed"
