level_run 'Levels\Game\Sample_Cutscene.level.ot' 8 "Sample cutscene: villagers talked" "Sample cutscene: bubble shown" \
    "Sample cutscene: grimoire page 2"
