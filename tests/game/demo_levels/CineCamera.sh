# The cinematic camera sample: its level timers mark the wide view, the narrowed one, the black
# bars and the fade-out of its cinematic, then the entity's animated camera.
level_run 'Levels\Game\Sample_CineCamera.level.ot' 11 "Sample cine camera: wide view" \
    "Sample cine camera: narrow view" "Sample cine camera: black bars" "Sample cine camera: faded out" \
    "Sample cine camera: animated camera"
