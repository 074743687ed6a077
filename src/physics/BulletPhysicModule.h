// The Bullet physics module: scene contexts on Bullet worlds.
#pragma once

#include "game_framework/physics/PhysicModule.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

class btCollisionShape;
class qI3dShape;

class qCBulletPhysicModule : public qIPhysicModule
{
public:
    const char* GetName() const override { return "Bullet physic module"; }
    qIPhysicSceneContext* CreateSceneContext() override;
    void DestroySceneContext(qIPhysicSceneContext* context) override;
    // One library shape per 3D shape, in list order: cylinders, spheres and boxes as such, meshes as
    // triangle meshes (or as hulls when flagged convex and convex meshes become hulls).
    bool CreateShapeSet(const qC3dShapeList& shapes, qSPhysicShapeSet** out) override;
    bool DestroyShapeSet(qSPhysicShapeSet* set) override;

    // The library's empty shape, one placeholder shared by whoever needs a shape of nothing.
    btEmptyShape& GetEmptyShape() { return m_oEmptyShape; }

    bool m_bConvexMeshesAsHulls = false;

private:
    btCollisionShape* MakeShape(const qI3dShape& shape) const;

    btEmptyShape m_oEmptyShape;
};

qCBulletPhysicModule& GetBulletPhysicModule();
