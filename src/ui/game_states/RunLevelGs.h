// The engine's state for running one level: while it is on the stack one level is loaded into a
// scene's set of loaded levels, and leaving the stack releases it. No screen; the cursor is left
// alone. The creator sets the scene and the level before the push.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/GameState.h"
#include "resources/ResourceRef.h"

class qCGameScene;
class qCLevelRecord;

class qCRunLevelGs : public qIGameState
{
    Q_META_CLASS(qCRunLevelGs, 740u)

public:
    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;

    qCLevelRecord* GetLoadedLevel() const { return m_pLoadedLevel; }

    qCGameScene* m_pScene = nullptr;
    qSResourcePath m_oLevelRef;
    qCGameLevel m_oLevel;

private:
    qCLevelRecord* m_pLoadedLevel = nullptr;
};
