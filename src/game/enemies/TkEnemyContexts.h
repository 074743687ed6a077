// The enemies' scene contexts the game scene makes, keeps and removes: the aggro context and its
// attack slots are in game/core, the corruption context in game/combat.
#pragma once

#include "game/combat/TkCorruption.h"
#include "game/core/TkAggro.h"
