# The test objects' level: the eight avoidance agents standing on a circle cross to the opposite
# side, slowing down near their targets, and the scene reports once that all arrived apart.
level_run 'Levels\Game\Sample_Tests.level.ot' 30 "RVO test scene: 8 objects reached their targets without overlap"
