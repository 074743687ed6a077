level_run 'Levels\Game\Sample_Village.level.ot' 4 "Sample village: four villagers placed" "Sample village: villagers talk" "Sample village: quest failed"
