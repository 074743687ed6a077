level_run 'Levels\Game\Sample_Cutscene.level.ot' 11 "Sample cutscene: villagers talked" \
    "Dialog: voice Voice_FR/BUB_SAMPLE_B01_L01_X_VILC" "Sample cutscene: bubble shown" "Sample cutscene: grimoire page 2" \
    "Cutscene: voice of SEC_SAMPLE_S01_L01_X_VILD" "Sample cutscene: second secondary conversation"
