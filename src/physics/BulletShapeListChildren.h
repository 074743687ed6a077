// The children of a shape list placed from a collision mesh's shape set: one library object of
// type C per shape (btCollisionObject for static shared lists, btPairCachingGhostObject for ghost
// lists), each on the world cache's instance of its shape at the list's scale and all placed from
// the list's one placement.
#pragma once

#include "kernel/containers/Vector.h"
#include "physics/BulletObjects.h"

class qCBulletShapeCache;
class qI3dShape;

template <class C>
class qCTBulletShapeListChildren
{
public:
    qCTBulletShapeListChildren(qIPhysicObject* owner, const qSPhysicPlacement& placement)
        : m_pOwner(owner), m_oPlacement(placement)
    {
    }
    qCTBulletShapeListChildren(const qCTBulletShapeListChildren&) = delete;
    qCTBulletShapeListChildren& operator=(const qCTBulletShapeListChildren&) = delete;
    // The owner releases the children first (Release), while it can still name its world.
    ~qCTBulletShapeListChildren() = default;

    void SetCache(qCBulletShapeCache* cache) { m_pCache = cache; }
    qCBulletShapeCache* GetCache() const { return m_pCache; }
    qSPhysicShapeSet* GetShapeSet() const { return m_pShapeSet; }
    qSPhysicPlacement& GetPlacement() { return m_oPlacement; }
    const qSPhysicPlacement& GetPlacement() const { return m_oPlacement; }
    u32 GetCount() const { return m_vpChildren.GetCount(); }
    C* Get(u32 i) const { return m_vpChildren[i]; }

    // One child per shape of the set that has its 3D shape, with the collision flags given; each
    // joins world when one is given. The caller has released the former children.
    void Build(qSPhysicShapeSet* set, int collisionFlags, btDiscreteDynamicsWorld* world);
    // The children take the cache's shapes for the placement's scale and their places for its
    // transform. Their broad-phase boxes follow at the library's next update of all boxes.
    void Place();
    // Every child leaves world (when given), gives its shape back to the cache and is destroyed.
    void Release(btDiscreteDynamicsWorld* world);
    void AddTo(btDiscreteDynamicsWorld& world);
    void RemoveFrom(btDiscreteDynamicsWorld& world);
    void RefreshAabbs(btDiscreteDynamicsWorld& world);
    // Where child i goes: its 3D shape's local matrix, moved to the shape's centre and scaled,
    // then the placement's transform; a mesh shape takes the placement's transform alone.
    qCMatrix4 GetChildTransform(u32 i) const;

    void SetFriction(f32 friction);
    // The first child's; 0 without children.
    f32 GetFriction() const;
    void SetRestitution(f32 restitution);
    f32 GetRestitution() const;

private:
    qCTVector<C*> m_vpChildren;
    qSPhysicShapeSet* m_pShapeSet = nullptr;
    qCTVector<const qI3dShape*> m_vpSources; // the set's 3D shapes, in set order
    qCBulletShapeCache* m_pCache = nullptr;
    qIPhysicObject* m_pOwner;
    qSPhysicPlacement m_oPlacement;
};

// Where a shape set's library shape is centred in its 3D shape's own frame.
qCVec3 GetShapeListChildCentre(const qI3dShape& shape);
