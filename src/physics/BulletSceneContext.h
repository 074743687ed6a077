// The physics context of a game scene, built on one Bullet world of its own.
#pragma once

#include "game_framework/physics/PhysicSceneContext.h"
#include "physics/BulletWorld.h"

class qCBulletSceneContext : public qIPhysicSceneContext
{
    Q_META_CLASS(qCBulletSceneContext, 0x015060FCu)

public:
    // The scene's context of exactly this class (the newest); null without one.
    static qCBulletSceneContext* Find(const qIGameScene* scene);
    qCBulletSceneContext() = default;
    // Objects still alive in the world are destroyed, each with a warning naming its owner.
    ~qCBulletSceneContext() override;

    qIPhysicWorld* GetWorld() override { return &m_oWorld; }
    // The world draws itself while its debug drawing is enabled.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& context) override;
    qCBulletWorld& GetBulletWorld() { return m_oWorld; }

private:
    qCBulletWorld m_oWorld;
};
