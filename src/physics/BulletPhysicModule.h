// The Bullet physics module: scene contexts on Bullet worlds.
#pragma once

#include "game_framework/physics/PhysicModule.h"

class qCBulletPhysicModule : public qIPhysicModule
{
public:
    const char* GetName() const override { return "Bullet physic module"; }
    qIPhysicSceneContext* CreateSceneContext() override;
    void DestroySceneContext(qIPhysicSceneContext* context) override;
    // Shape sets come with the static collision meshes; refused (logged) until then.
    bool CreateShapeSet(const qC3dShapeList& shapes, qSPhysicShapeSet** out) override;
    bool DestroyShapeSet(qSPhysicShapeSet* set) override;

    bool m_bConvexMeshesAsHulls = false;
};

qCBulletPhysicModule& GetBulletPhysicModule();
