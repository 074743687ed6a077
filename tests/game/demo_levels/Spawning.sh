level_run 'Levels\Game\Sample_Spawning.level.ot' 7.5 \
    "Sample spawning: wall built" \
    "Sample spawning: wall broken" \
    "Sample spawning: cage open" \
    "Sample spawning: sequence 3 of 3"
