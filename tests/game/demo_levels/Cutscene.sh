level_run 'Levels\Game\Sample_Cutscene.level.ot' 15 "Sample cutscene: villagers talked" \
    "Dialog: voice Voice_FR/BUB_SAMPLE_B01_L01_X_VILC" "Sample cutscene: bubble shown" "Sample cutscene: grimoire page 2" \
    "Cutscene: voice of SEC_SAMPLE_S01_L01_X_VILD" "Sample cutscene: second secondary conversation"
# The villager's first conversation waits for the quest cutscene's end, however long its voices
# last on a loaded machine.
quest_end=$(grep -n -F "Sample cutscene: dialog ended" "$out" | head -n 1 | cut -d: -f1)
first_secondary=$(grep -n -F "Cutscene: voice of SEC_SAMPLE_S01_L01_X_VILD" "$out" | head -n 1 | cut -d: -f1)
[ -n "$quest_end" ] && [ "$quest_end" -lt "$first_secondary" ] ||
    fail "the first secondary conversation did not wait for the quest cutscene's end"
