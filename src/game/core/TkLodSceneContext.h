// The least form of the level-of-detail scene context: the game scene makes, keeps, refreshes and
// removes it; the LOD managers and categories come with the level-of-detail system.
#pragma once

#include "game_framework/SceneContext.h"
#include "platform/Types.h"

class qCTkLodSceneContext : public qIGameSceneContext
{
public:
    // Every LOD manager switches at its next update regardless of its budget.
    void ForceAll() { ++m_uForced; }
    void Update() { ++m_uUpdates; }
    u32 GetUpdateCount() const { return m_uUpdates; }
    u32 GetForcedCount() const { return m_uForced; }

private:
    u32 m_uUpdates = 0;
    u32 m_uForced = 0;
};
