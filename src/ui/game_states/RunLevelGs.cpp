/*
 * Enter loads the level through the scene's level set and Leave unloads it by the same reference,
 * so m_oLevelRef must stay unchanged in between.
 */
#include "ui/game_states/RunLevelGs.h"

#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCRunLevelGs, qIGameState, MetaClassOption_NoCopy, nullptr)

void qCRunLevelGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    // Reported instead of followed: a state without a scene runs nothing.
    if (!m_pScene)
    {
        qLogError("Run-level state: no scene to load %s\\%s into", m_oLevelRef.GetFolder().CStr(),
                  m_oLevelRef.GetName().CStr());
        return;
    }
    m_pScene->GetLevelSet().LoadLevel(m_oLevelRef, &m_pLoadedLevel, true);
}

void qCRunLevelGs::Leave(const qSTime& time)
{
    if (m_pScene)
        m_pScene->GetLevelSet().UnloadLevel(m_oLevelRef);
    // Dropped together with the level, so GetLoadedLevel returns null once the state has left.
    m_pLoadedLevel = nullptr;
    qIGameState::Leave(time);
}
