#!/usr/bin/env bash
# The samples loaded with "-withlevel=" show themselves, on a 356 x 200 virtual X screen with
# private user folders: each sample's own camera takes over from the start (its switch logged), and
# a picture the program takes at a time of the sample's (fixed steps; 3 s of game time unless the
# sample's row says) shows the sample's own objects in
# their colour, and nothing of the root's player sample (the player's flat violet), nor of the
# root's HUD (its hearts' red in the top rows; the log says it stays hidden), nor the effects' white
# debug lines (emitters, speeds) where a row names regions for them. The pictures are kept on
# failure.
#
# A row may name later pictures and what each shows: a colour in at least so many pixels, or
# (least 0) none of it, so that a row's subject is seen as it changes (the flares out while the wall
# hides their source and back after it, the villagers' lines and the failed quest's sign).
# Group 2 also runs the travel sample: its start puts the sample player on the bumper in the middle
# of its checker square (its camera takes over, "SampleTravelCamera"), which throws it up to the
# left at 3 s ("... bump state entered", then "... free bump at its apex"): in the pictures it
# stands on the square's middle, then is high on the left, unlit against the sky's blue, then has
# landed on the left, beside the bumper.
# Group 3 runs the root level alone ("-skipmenus": what its row says is in view, and in the log),
# then the program from the tool, navigation, line-of-sight and screen-element samples' roots in
# the build folder: each shows its own view, the root's HUD hidden from the start (the log's
# last HUD line) and its corner picture (the vacuum's light grey-blue) nowhere in the bottom right.
#
#   SampleViewsTest.sh <program> <body_colour_check> <group: 1, 2 or 3, each under two minutes> [build folder]
set -u

if [ -z "${Q_SAMPLE_VIEWS_DISPLAY:-}" ]; then
    if ! command -v xvfb-run > /dev/null 2>&1; then
        echo "xvfb-run is missing: test skipped"
        exit 77
    fi
    exec env -u SDL_VIDEODRIVER Q_SAMPLE_VIEWS_DISPLAY=1 bash "$(dirname "${BASH_SOURCE[0]}")/../app/XvfbRun.sh" "-screen 0 356x200x24 -nolisten tcp" \
        bash "$0" "$@"
fi

program=$1
colour_check=$2
group=$3

. "$(dirname "$0")/../app/ProgramXvfbSupport.sh"
# Its pictures are checked as the default performance profile draws them.
profile_switch=""

# level | its camera | its objects' colour as the picture shows it (fogged with distance) | least pixels
# | game time of the picture (the trails, looping every 3 s, half a second into their third climb;
# the wall hides the flare from 3 s) | the regions searched for the player's violet (the whole picture unless the
# row says: the fountain's newest particles and the world's decal are magenta, the mechanics'
# water shows the top of its stand-in's player body) | the regions
# searched for the effects' white debug lines (below the HUD's white level title) | later
# pictures, "time/colour/least[/left,top,right,bottom]" each (the box below the top rows unless
# given), in the order of their times | the lines the sample logs by its
# last picture, in their order, ";" between them
samples=(
    "Sample_Mechanics|SampleMechanicsCamera|250,0,0|60|2.5|0,0,37,199 93,0,355,199 38,0,92,95 38,123,92,199||2.5/145,191,255/150 2.5/210,90,255/3/38,95,92,123 2.5/0,247,134/6 2.5/221,169,0/3 5.0/221,169,0/3|Sample mechanics: pushed by the wind;Sample mechanics: teleported;Sample mechanics: crate broken"
    "Sample_Village|SampleVillageCamera|110,120,20|40|1.0|||2.2/255,255,255/40 3.0/255,255,255/80|Sample village: villagers talk;Sample village: quest failed"
    "Sample_Spawning|SampleSpawningCamera|0,95,104|40||||3.0/0,95,104/60/155,104,178,122 4.6/0,95,104/0/155,104,178,122 5.2/0,95,104/10/110,88,128,106 5.2/0,95,104/0/75,88,108,106 6.2/0,95,104/60/75,88,128,106|Sample spawning: cage open;Sample spawning: sequence 3 of 3"
    "Sample_Beams|SampleBeamsCamera|0,255,0|40"
    "Sample_ForwardLights|SampleForwardLightsCamera|170,235,172|40"
    "Sample_Trails|SampleTrailsCamera|140,0,145|40|6.5||150,66,205,100"
    "Sample_Flares|SampleFlaresCamera|255,0,255|40|2.2|||4.5/255,0,255/0 4.5/255,255,0/20 7.5/255,0,255/40"
    "Sample_Vfx|SampleVfxCamera|0,200,0|200|||160,66,185,100||Sample vfx: the 440 Hz tone sounds for 1 s;Sample vfx: the view shakes from now for 2 s"
    "Sample_Audio|SampleAudioCamera|230,170,0|200"
)
more_samples=(
    "Sample_Sequencer|SampleSequencerCamera|195,255,255|20"
    "Sample_Shop|SampleShopCamera|230,170,0|200"
    "Sample_EntityUi|SampleEntityUiCamera|150,230,255|100"
    "Sample_Video|SampleVideoCamera|45,45,200|1000"
    "Sample_CineObjects|SampleCineObjectsCamera|255,0,0|40"
    "Sample_Cutscene|SampleCutsceneCamera|150,230,255|200||||8.0/40,110,210/6000 12.5/40,110,210/6000 15.0/40,110,210/0|Cutscene: line SEC_SAMPLE_S01_L01_X_VILD;Cutscene: line SEC_SAMPLE_S02_L02_X_VILD"
    "Sample_Particles|SampleParticlesCamera|230,230,30|30||0,0,120,199 200,0,355,199 120,0,200,55"
    "Sample_ParticlesUnlit|SampleParticlesUnlitCamera|230,230,30|30||0,0,120,199 200,0,355,199 120,0,200,55"
    "Sample_World|SampleWorldCamera|100,220,80|2000||0,0,355,105 0,105,50,199 155,105,355,199"
)
# Each sample root's folder, the line it logs once its view is up and, where its row names what
# fills the view, a colour and the least pixels of it in a box "left,top,right,bottom" (the graph's
# white node in the window's right third: the panel takes the whole window, no pad window beside it).
roots=(
    "toolsample|Tool sample: panel at "
    "toolsample-Controls|Tool sample: slider at "
    "toolsample-Graph|Tool sample: graph .* opened|255,255,255 5000 260,65,340,140"
    "navsample|Navigation sample: path status 3, "
    "lossample|Line of sight sample: fan of "
    "uielements|Elements screen: .* shown with "
)
if [ "$group" = 3 ]; then
    # The -skipmenus row first: the root's sample player's violet and the HUD's heart in the picture
    # of the first camera; in camera B's, settled, between the brown character and the lit prop
    # (box 110,70,200,106), the copies of the navigation and combat subjects: at 2.5 s the green
    # walker behind its wall on the left, the watcher's blue fan and the arena's two red enemies; at
    # 4.6 s the walker gone round the wall to the watcher's right, the second wave's one enemy on
    # the left. The samples themselves, far off, in the log.
    # shellcheck disable=SC2046
    start_program "$program" $(timed_picture_switches 1.0,2.5,4.6)
    wait_for "camera: switch to SampleCameraA"
    take_timed_shot 1
    "$colour_check" "$shot" 255,90,255 40 12 box 0,16,355,199 > /dev/null ||
        fail "-skipmenus: the sample player is not in the first camera's picture (kept: $shot)"
    "$colour_check" "$shot" 230,30,50 30 20 box 0,0,60,30 > /dev/null ||
        fail "-skipmenus: the HUD's heart is not in the picture (kept: $shot)"
    take_timed_shot 2
    "$colour_check" "$shot" 20,235,128 40 40 box 110,70,145,106 > /dev/null ||
        fail "-skipmenus: the walker does not stand behind its wall at 2.5 s (kept: $shot)"
    "$colour_check" "$shot" 164,196,255 30 80 box 110,70,200,106 > /dev/null ||
        fail "-skipmenus: the watcher's fan is not in camera B's picture (kept: $shot)"
    for enemy in 110,70,150,106 150,70,200,106; do
        "$colour_check" "$shot" 245,18,18 40 3 box "$enemy" > /dev/null ||
            fail "-skipmenus: the arena's first wave is not in camera B's picture at 2.5 s (kept: $shot)"
    done
    take_timed_shot 3
    "$colour_check" "$shot" 20,235,128 40 40 box 150,70,200,106 > /dev/null ||
        fail "-skipmenus: the walker did not go round its wall by 4.6 s (kept: $shot)"
    "$colour_check" "$shot" 245,18,18 40 3 box 110,70,150,106 > /dev/null &&
        ! "$colour_check" "$shot" 245,18,18 40 3 box 150,70,200,106 > /dev/null ||
        fail "-skipmenus: the arena's second wave is not its one enemy at 4.6 s (kept: $shot)"
    wait_for "Sample navigation: three walkers joined the crowd"
    stop_program
    echo "-skipmenus: the sample player and the HUD; the walker, the watcher and the arena in camera B's picture"
    for root in "${roots[@]}"; do
        IFS='|' read -r folder line fills <<< "$root"
        cd "$4/$folder" || fail "no sample root $4/$folder"
        # shellcheck disable=SC2046
        start_program "$program" $(timed_picture_switches 1.0)
        wait_for "$line"
        take_timed_shot 1
        [ "$(grep -o "HUD \(shown\|hidden\)" "$out" | tail -1)" = "HUD hidden" ] ||
            fail "$folder: the root's HUD is shown over the sample"
        "$colour_check" "$shot" 200,210,225 12 4 box 280,160,320,199 > /dev/null &&
            fail "$folder: the HUD's corner picture is in the picture (kept: $shot)"
        if [ -n "$fills" ]; then
            read -r colour least region <<< "$fills"
            "$colour_check" "$shot" "$colour" 12 "$least" box "$region" > /dev/null ||
                fail "$folder: $colour does not fill $region (kept: $shot)"
        fi
        stop_program
        echo "$folder: its own view, no HUD"
    done
    echo "passed"
    exit 0
fi
# landed_after <line>: true once the player landed after that line of the log.
landed_after() {
    awk -v after="$1" 'NR > after && index($0, "Sample player: landed") { found = 1 } END { exit !found }' "$out"
}

if [ "$group" = 2 ]; then
    # shellcheck disable=SC2086
    start_program "$program" '-withlevel=Levels\Game\Sample_Travel.level.ot' $fixed_steps
    wait_for "camera: switch to SampleTravelCamera"
    focus_window
    program_stopped
    pictures=0
    shots=()
    # The switch comes with the put-back over the bumper: the player may still be dropping onto it
    # (its mid-air colour), for as many frames as the shell took to see the switch, and a short drop
    # logs no fall and no landing. Until it stands there, the game runs on a tenth of a second of
    # game time a picture, before the throw at 3 s.
    for attempt in $(seq 1 20); do
        stepped_picture
        "$colour_check" "$shot" 255,90,255 40 40 box 150,85,205,115 > /dev/null && break
        [ "$attempt" -lt 20 ] && ! grep -q "Sample player: bump state entered" "$out" ||
            fail "Sample_Travel: the player does not stand on the square's middle (kept: $shot)"
        run_stepped_game 0.1
    done
    "$colour_check" "$shot" 255,255,255 40 3000 box 0,16,355,199 > /dev/null ||
        fail "Sample_Travel: the checker square is not in the picture (kept: $shot)"
    "$colour_check" "$shot" 230,30,50 30 20 box 0,0,355,15 > /dev/null &&
        fail "Sample_Travel: the root's HUD (its hearts) is in the picture (kept: $shot)"
    run_stepped_until logged 1 "free bump at its apex" || fail "Sample_Travel: the bumper threw nothing"
    bumped=$(line_of "Sample player: bump state entered")
    apex=$(line_of "free bump at its apex")
    [ -n "$bumped" ] && [ "$bumped" -lt "$apex" ] || fail "Sample_Travel: no bump state before the apex"
    stepped_picture
    "$colour_check" "$shot" 95,0,142 30 40 box 100,40,160,90 > /dev/null ||
        fail "Sample_Travel: the player is not high on the left at the throw's top (kept: $shot)"
    "$colour_check" "$shot" 255,90,255 40 12 box 150,85,205,115 > /dev/null &&
        fail "Sample_Travel: the player is still on the bumper at the throw's top (kept: $shot)"
    run_stepped_until landed_after "$apex" || fail "Sample_Travel: the player did not land after the throw"
    stepped_picture
    "$colour_check" "$shot" 255,90,255 40 40 box 100,86,149,115 > /dev/null ||
        fail "Sample_Travel: the player did not land on the left, beside the bumper (kept: $shot)"
    program_running
    grep -q "HUD shown" "$out" && fail "Sample_Travel: the root's HUD was shown over the sample"
    stop_program
    echo "Sample_Travel: the bumper's throw seen through SampleTravelCamera"
    samples=("${more_samples[@]}")
fi
for sample in "${samples[@]}"; do
    IFS='|' read -r level camera colour least at player_regions debug_regions later lines <<< "$sample"
    at=${at:-3.0}
    times=$at
    for check in ${later:-}; do
        [ "${check%%/*}" = "${times##*,}" ] || times="$times,${check%%/*}"
    done
    # shellcheck disable=SC2046
    start_program "$program" "-withlevel=Levels\\Game\\$level.level.ot" $(timed_picture_switches "$times")
    wait_for "camera: switch to $camera"
    take_timed_shot 1
    "$colour_check" "$shot" "$colour" 40 "$least" box 0,16,100000,100000 > /dev/null ||
        fail "$level: the picture shows fewer than $least pixels of its objects' colour $colour (kept: $shot)"
    for region in ${player_regions:-0,0,100000,100000}; do
        "$colour_check" "$shot" 255,90,255 40 12 box "$region" > /dev/null &&
            fail "$level: the root's player sample is in the picture (kept: $shot)"
    done
    "$colour_check" "$shot" 230,30,50 30 20 box 0,0,355,15 > /dev/null &&
        fail "$level: the root's HUD (its hearts) is in the picture (kept: $shot)"
    grep -q "HUD shown" "$out" && fail "$level: the root's HUD was shown over the sample"
    for region in ${debug_regions:-}; do
        "$colour_check" "$shot" 255,255,255 40 4 box "$region" > /dev/null &&
            fail "$level: the effects' debug lines are in the picture (kept: $shot)"
    done
    # The later pictures (above the version label): a time named twice is one picture.
    n=1
    previous=$at
    for check in ${later:-}; do
        IFS='/' read -r when shown count region <<< "$check"
        region=${region:-0,16,355,175}
        if [ "$when" != "$previous" ]; then
            n=$((n + 1))
            previous=$when
            take_timed_shot "$n"
        fi
        if [ "$count" = 0 ]; then
            "$colour_check" "$shot" "$shown" 40 4 box "$region" > /dev/null &&
                fail "$level: the picture at $when s shows its colour $shown in $region (kept: $shot)"
        else
            "$colour_check" "$shot" "$shown" 40 "$count" box "$region" > /dev/null ||
                fail "$level: the picture at $when s shows fewer than $count pixels of $shown in $region (kept: $shot)"
        fi
    done
    after=0
    IFS=';' read -r -a wanted <<< "${lines:-}"
    for line in "${wanted[@]}"; do
        after=$(awk -v after="$after" -v text="$line" 'NR > after && index($0, text) { print NR; exit }' "$out")
        [ -n "$after" ] || fail "$level: '$line' was not logged in its order by its last picture"
    done
    stop_program
    echo "$level: seen through $camera"
done
echo "passed"
