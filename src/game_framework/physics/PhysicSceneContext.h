// The physics context of a game scene: publishes itself and its world in the scene, registers the
// "Physic" debug-draw flag and steps the world once per scaled scene update, at priority -4900
// (after the entity post-update and path-finding, before the camera post-update).
#pragma once

#include "app/Scheduler.h"
#include "game_framework/SceneContext.h"
#include "game_framework/physics/PhysicWorld.h"

class qIPhysicSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qIPhysicSceneContext, 0x015060FDu)

public:
    static constexpr i32 kStepPriority = -4900;

    qIPhysicSceneContext() = default;

    // Publishes the context and its world, registers the debug flag once, adds the step. A
    // context without a world is refused (logged) and stays unpublished.
    void Attach(qIGameScene* scene) override;
    // Removes the step and clears what Attach published.
    void Detach(qIGameScene* scene) override;
    void OnSceneStart() override;
    void OnSceneStop() override;

    virtual qIPhysicWorld* GetWorld() = 0;

    const qCCallScheduleStep& GetStep() const { return m_oStep; }

private:
    void StepWorld(const qSTime& time);

    qCCallScheduleStep m_oStep;
};

// The physics world of a scene, null without one.
qIPhysicWorld* FindPhysicWorld(const qIGameScene* scene);
