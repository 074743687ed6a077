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
#   SampleViewsTest.sh <program> <body_colour_check> <group: 1 or 2, each under two minutes>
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
# row says: the fountain's newest particles and the world's decal are magenta) | the regions
# searched for the effects' white debug lines (below the HUD's white level title)
samples=(
    "Sample_Mechanics|SampleMechanicsCamera|250,0,0|100"
    "Sample_Village|SampleVillageCamera|110,120,20|40"
    "Sample_Spawning|SampleSpawningCamera|0,95,104|40"
    "Sample_Beams|SampleBeamsCamera|0,255,0|40"
    "Sample_ForwardLights|SampleForwardLightsCamera|170,235,172|40"
    "Sample_Trails|SampleTrailsCamera|140,0,145|40|6.5||150,66,205,100"
    "Sample_Flares|SampleFlaresCamera|255,0,255|40|2.2"
    "Sample_Vfx|SampleVfxCamera|0,200,0|200|||160,66,185,100"
    "Sample_Audio|SampleAudioCamera|230,170,0|200"
)
more_samples=(
    "Sample_Sequencer|SampleSequencerCamera|120,220,255|20"
    "Sample_Shop|SampleShopCamera|230,170,0|200"
    "Sample_EntityUi|SampleEntityUiCamera|150,230,255|100"
    "Sample_Video|SampleVideoCamera|45,45,200|1000"
    "Sample_CineObjects|SampleCineObjectsCamera|255,0,0|40"
    "Sample_Cutscene|SampleCutsceneCamera|150,230,255|200"
    "Sample_Travel|SampleTravelStartCamera|255,255,255|3000"
    "Sample_Particles|SampleParticlesCamera|230,230,30|30||0,0,150,199 196,0,355,199 150,0,196,60"
    "Sample_ParticlesUnlit|SampleParticlesUnlitCamera|230,230,30|30||0,0,150,199 196,0,355,199 150,0,196,60"
    "Sample_World|SampleWorldCamera|100,220,80|2000||0,0,355,105 0,105,50,199 155,105,355,199"
)
[ "$group" = 2 ] && samples=("${more_samples[@]}")
for sample in "${samples[@]}"; do
    IFS='|' read -r level camera colour least at player_regions debug_regions <<< "$sample"
    # shellcheck disable=SC2046
    start_program "$program" "-withlevel=Levels\\Game\\$level.level.ot" $(timed_picture_switches "${at:-3.0}")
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
    stop_program
    echo "$level: seen through $camera"
done
echo "passed"
