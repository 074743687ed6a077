// The game's scene: the engine's game scene with the game's own answers. Its context factory adds
// the scene contexts the game runs with; the HUD and level bookkeeping come with the game's
// subsystems.
#pragma once

#include "game_framework/GameScene.h"

class qCCheckpointSceneContext;
class qCEntityCpntCheckpoint;
class qCEntitySceneContext;

class qCTkGameScene : public qCGameScene
{
    Q_META_CLASS(qCTkGameScene, 0x131950D1u)

public:
    ~qCTkGameScene() override;

    f32 GetSceneFloat() const override { return 50.0f; }
    void CreateContexts() override;
    void DestroyContexts() override;

    qCEntitySceneContext* GetEntitySceneContext() const { return m_pEntitySceneContext; }
    qCCheckpointSceneContext* GetCheckpointSceneContext() const { return m_pCheckpointSceneContext; }
    // The current checkpoint's name as the save data keeps it ("NO_CHECKPOINT_ERROR" when none).
    const qCTString<qChar>& GetCheckpointName() const { return m_sCheckpointName; }

private:
    void _OnCheckpointChanged(qCEntityCpntCheckpoint* checkpoint);

    qCEntitySceneContext* m_pEntitySceneContext = nullptr;
    qCCheckpointSceneContext* m_pCheckpointSceneContext = nullptr;
    qCTString<qChar> m_sCheckpointName;
};
