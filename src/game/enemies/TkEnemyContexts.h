// The least forms of the aggro and corruption scene contexts: the game scene makes, keeps and
// removes them; enemies, attack slots and corruption come with the enemies.
#pragma once

#include "game_framework/SceneContext.h"

class qCTkAggroSceneContext : public qIGameSceneContext
{
};

class qCTkCorruptionSceneContext : public qIGameSceneContext
{
};
