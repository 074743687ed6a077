// The scene context that gives a game scene its navigation: it holds the scene's Detour world,
// runs the world's rebuild work as the path-finding environment step (priority -4800, after the
// entity post-update and before physics), forwards the data check to the area-mark check and
// lists the scene's height-map generators. Navigation objects find it in their scene.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/navigation/DetourMeshWorld.h"
#include "navigation/navmesh/DetourHmGenerator.h"
#include "navigation/navmesh/DetourWorld.h"
#include "platform/Types.h"

class qCDetourSceneContext : public qIDetourSceneContext
{
    Q_META_CLASS(qCDetourSceneContext, 0x015FA33Cu)

public:
    static constexpr i32 kStepPriority = -4800;
    // The two debug-draw flags of navigation; the first shares the context's type id.
    static constexpr u32 kEnvironmentFlagId = 0x015FA33Cu;
    static constexpr u32 kPathFindersFlagId = 0x10441E57u;

    qCDetourSceneContext();

    void Check(u32 pass, qCCheckReport& report) override;
    // Registers the two flags (once for the process) and adds the environment step.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;
    // The next environment step builds on this thread.
    void OnSceneStart() override { m_bStarted = false; }
    // Drops a running rebuild, waiting for its jobs.
    void OnSceneStop() override;

    qIDetourMeshWorld& GetMeshWorld() override { return m_oWorld; }
    void SetTileTriangleBuilder(qIDetourMeshTileTriangleBuilder* builder) { m_oWorld.SetTileTriangleBuilder(builder); }

    // The environment step: a finished rebuild applied, the queued tiles started.
    void UpdateEnvironment(const qSTime& time);
    bool IsStarted() const { return m_bStarted; }
    const qCCallScheduleStep& GetEnvironmentStep() const { return m_oEnvironmentStep; }

    qCDetourWorld m_oWorld;
    // Not owned; a generator leaves with its grid, or is unlinked when the context goes.
    qCTNodeList<qCDetourHmGenerator> m_lHmGenerators;

private:
    bool m_bStarted = false;
    qCCallScheduleStep m_oEnvironmentStep{kStepPriority};
};

// The scene's Detour scene context (the class or one derived from it); null without one.
qCDetourSceneContext* FindDetourSceneContext(const qIGameScene* scene);
// The same, of exactly this class.
qCDetourSceneContext* FindDetourSceneContextOfSameType(const qIGameScene* scene);
