// The least form of the corruption scene context: the game scene makes, keeps and removes it;
// corruption comes with the enemies. The aggro context and its attack slots are in game/core.
#pragma once

#include "game/core/TkAggro.h"
#include "game_framework/SceneContext.h"

class qCTkCorruptionSceneContext : public qIGameSceneContext
{
};
