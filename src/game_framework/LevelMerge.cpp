/*
 * Holds the one definition of the merge hook, initially null.
 */
#include "game_framework/LevelMerge.h"

qFnLevelMergeCallback LevelMergeCallback = nullptr;
