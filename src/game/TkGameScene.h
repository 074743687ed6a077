// The game's scene: the engine's game scene with the game's own answers. Its scene contexts, HUD
// and level bookkeeping come with the game's subsystems.
#pragma once

#include "game_framework/GameScene.h"

class qCTkGameScene : public qCGameScene
{
    Q_META_CLASS(qCTkGameScene, 0x131950D1u)

public:
    qCTkGameScene();
    f32 GetSceneFloat() const override { return 50.0f; }

private:
    // The scene contexts of the game, in the order the game builds them.
    void CreateContexts();
};
