# The sequencer sample: an activation track switches the lamp on at frame 30 (3 s) and off at frame 60 (6 s).
level_run 'Levels\Game\Sample_Sequencer.level.ot' 7 "Sample sequencer: light on at frame 30" "Sample sequencer: light off at frame 60"
