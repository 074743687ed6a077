# The test objects' level: the eight avoidance agents standing on a circle cross to the opposite
# side, slowing down near their targets, and the scene reports once that all arrived apart. The
# agents integrate each frame's elapsed time, so the run takes fixed steps: the frames of a loaded
# machine (each up to a tenth of a second) let two agents brush each other.
level_args=(-fixedframetime=0.05)
level_run 'Levels\Game\Sample_Tests.level.ot' 30 "RVO test scene: 8 objects reached their targets without overlap"
