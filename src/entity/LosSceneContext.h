// The line-of-sight scene context: the ground quadtree of everything that blocks sight in one
// scene (occluder outlines, placed edge meshes), rebalanced once per frame right after the point
// networks, and the listeners told when an occluder comes or goes. It cannot be copied.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "partitioning/BasicQuadTree2.h"

class qC2dEdgeMeshInstance;

class qCLosSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCLosSceneContext, 0x0FB6E56Au)

public:
    static constexpr i32 kStepPriority = 9900;
    static constexpr u32 kDebugDrawFlagId = 0x13959EC2u;

    using OccluderListener = void (*)(void* context, qC2dEdgeMeshInstance* occluder);
    struct OccluderListenerEntry
    {
        void* m_pContext;
        OccluderListener m_pfnCall;
    };

    qCLosSceneContext();
    qCLosSceneContext(const qCLosSceneContext&) = delete;
    qCLosSceneContext& operator=(const qCLosSceneContext&) = delete;

    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    // Occluders create, add, move and remove their agents here; sight tests traverse it.
    qIPartitioning& GetPartitioning() { return m_oOccluders; }
    // Every occluder covers the ground rectangle (x0, z0, x1, z1), heights -1 to 1.
    void SetBounds(const qCVec4& rect);
    const qCBox3& GetBounds() const { return m_oBounds; }
    void AddOccluderListener(void* context, OccluderListener listener);
    void RemoveOccluderListener(void* context, OccluderListener listener);
    // An occluder was activated or deactivated.
    void NotifyOccluderChanged(qC2dEdgeMeshInstance* occluder);

private:
    void UpdateOccluders(const qSTime& time);

    qCBasicQuadTree2 m_oOccluders;
    qCBox3 m_oBounds{-1000.0f, -1.0f, -1000.0f, 1000.0f, 1.0f, 1000.0f};
    qCCallScheduleStep m_oStep;
    qCTVector<OccluderListenerEntry> m_vListeners;
};

// The scene's line-of-sight context; null without one.
qCLosSceneContext* FindLosSceneContext(const qIGameScene* scene);
