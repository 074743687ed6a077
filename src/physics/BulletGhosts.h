// Ghosts: physics objects that take no part in the dynamics but keep the list of everything
// overlapping them, so that gameplay can ask what touches a volume, where and how deep.
#pragma once

#include "physics/BulletObjects.h"
#include "physics/BulletShapeListChildren.h"
#include "physics/GhostContact.h"

#include "kernel/containers/Vector.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

class qIGhostBox : public qIRigidObject
{
    Q_META_CLASS(qIGhostBox, 263660639u)

public:
    using qIRigidObject::qIRigidObject;
    virtual qCVec3 GetSize() const = 0;
    virtual qCVec3 GetHalfExtents() const = 0;
};

class qIGhostSphere : public qIRigidObject
{
    Q_META_CLASS(qIGhostSphere, 263660708u)

public:
    using qIRigidObject::qIRigidObject;
    virtual f32 GetRadius() const = 0;
};

class qIGhostCylinder : public qIRigidObject
{
    Q_META_CLASS(qIGhostCylinder, 263660729u)

public:
    using qIRigidObject::qIRigidObject;
    virtual f32 GetRadius() const = 0;
    virtual f32 GetHalfHeight() const = 0;
};

class qIGhostCapsule : public qIRigidObject
{
    Q_META_CLASS(qIGhostCapsule, 283279779u)

public:
    using qIRigidObject::qIRigidObject;
    virtual f32 GetRadius() const = 0;
    virtual f32 GetHeight() const = 0;
    virtual f32 GetHalfHeight() const = 0;
};

// Appends the penetrating contacts of one library ghost, after refreshing the manifolds of its
// pairs. Bodies that are not engine physics objects are skipped.
void AppendGhostContacts(btPairCachingGhostObject* ghost, qIPhysicWorld* world, qCTVector<qSGhostContact>& out);

// Static or kinematic, and never pushing what they overlap: a ghost only reports contacts. With a
// contact response the solver would also resolve the manifolds that contact gathering makes in
// the ghost's own pair cache, stale between gatherings, and throw the bodies the ghost touches.
inline int GhostCollisionFlags(bool kinematic)
{
    return (kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT) |
           btCollisionObject::CF_NO_CONTACT_RESPONSE;
}

// A ghost of interface I on a shape S built from A.
template <class I, class S, class A, qSPhysicObjectKind::EType K>
class qCTBulletGhostObjectOwner
    : public qCTBulletCollisionObjectOwner<I, S, A, K, btPairCachingGhostObject>
{
    using Base = qCTBulletCollisionObjectOwner<I, S, A, K, btPairCachingGhostObject>;

public:
    qCTBulletGhostObjectOwner(const A& arg, const qSPhysicPlacement& placement) : Base(arg, placement)
    {
        this->m_oObject.setCollisionFlags(GhostCollisionFlags(placement.m_bKinematic));
    }

    void OnTransformChanged() override {}
    // Every penetrating point of every overlapping object; the vector is emptied first.
    void GetContacts(qCTVector<qSGhostContact>& out)
    {
        out.Clear();
        AppendGhostContacts(this->m_pObject, this->GetWorld(), out);
    }
    btPairCachingGhostObject* GetGhostObject() const { return this->m_pObject; }
};

class qCBulletGhostBox
    : public qCTBulletGhostObjectOwner<qIGhostBox, btBoxShape, btVector3, qSPhysicObjectKind::GhostBox>
{
    Q_META_CLASS(qCBulletGhostBox, 219685404u)

public:
    using qCTBulletGhostObjectOwner::qCTBulletGhostObjectOwner;
    qCBulletGhostBox() : qCTBulletGhostObjectOwner(btVector3(1.0f, 1.0f, 1.0f), qSPhysicPlacement()) {}
    qCVec3 GetSize() const override { return FromBt(m_oShape.getHalfExtentsWithMargin() * 2.0f); }
    qCVec3 GetHalfExtents() const override { return FromBt(m_oShape.getHalfExtentsWithMargin()); }
};

class qCBulletGhostSphere
    : public qCTBulletGhostObjectOwner<qIGhostSphere, btSphereShape, f32, qSPhysicObjectKind::GhostSphere>
{
    Q_META_CLASS(qCBulletGhostSphere, 219676518u)

public:
    using qCTBulletGhostObjectOwner::qCTBulletGhostObjectOwner;
    qCBulletGhostSphere() : qCTBulletGhostObjectOwner(1.0f, qSPhysicPlacement()) {}
    f32 GetRadius() const override { return m_oShape.getRadius(); }
};

// Built from (radius, half height).
class qCBulletGhostCylinder
    : public qCTBulletGhostObjectOwner<qIGhostCylinder, qBtCylinderShape, qCTPair<f32, f32>,
                                       qSPhysicObjectKind::GhostCylinder>
{
    Q_META_CLASS(qCBulletGhostCylinder, 219686377u)

public:
    using qCTBulletGhostObjectOwner::qCTBulletGhostObjectOwner;
    qCBulletGhostCylinder() : qCTBulletGhostObjectOwner(qCTPair<f32, f32>(1.0f, 1.0f), qSPhysicPlacement()) {}
    f32 GetRadius() const override { return m_oShape.getHalfExtentsWithMargin().x(); }
    f32 GetHalfHeight() const override { return m_oShape.getHalfExtentsWithMargin().y(); }
};

// Built from (radius, height of the straight part).
class qCBulletGhostCapsule
    : public qCTBulletGhostObjectOwner<qIGhostCapsule, qBtCapsuleShape, qCTPair<f32, f32>,
                                       qSPhysicObjectKind::GhostCapsule>
{
    Q_META_CLASS(qCBulletGhostCapsule, 283279796u)

public:
    using qCTBulletGhostObjectOwner::qCTBulletGhostObjectOwner;
    qCBulletGhostCapsule() : qCTBulletGhostObjectOwner(qCTPair<f32, f32>(0.5f, 1.0f), qSPhysicPlacement()) {}
    f32 GetRadius() const override { return m_oShape.getRadius(); }
    f32 GetHeight() const override { return m_oShape.getHalfHeight() * 2.0f; }
    f32 GetHalfHeight() const override { return m_oShape.getHalfHeight(); }
};

class qC3dShapeList;
class qI3dShape;
class qCBulletShapeCache;
struct qSPhysicShapeSet;

class qIGhostShapeList : public qIRigidObject
{
    Q_META_CLASS(qIGhostShapeList, 277822181u)

public:
    using qIRigidObject::qIRigidObject;
    // The 3D shapes the current set was built from; null without a set.
    virtual const qC3dShapeList* GetShapeList() const = 0;
    virtual void SetShapeList(qSPhysicShapeSet* shapes) = 0;
};

// A ghost made of a collision mesh's shape set: one library ghost per shape, on shapes the
// world's cache shares, all placed from the list's own placement.
class qCBulletGhostShapeList : public qIGhostShapeList, public qSBulletHeapObject
{
    Q_META_CLASS(qCBulletGhostShapeList, 277822275u)

public:
    explicit qCBulletGhostShapeList(const qSPhysicPlacement& placement = qSPhysicPlacement());
    ~qCBulletGhostShapeList() override;

    qSPhysicObjectKind::EType GetKind() const override { return qSPhysicObjectKind::GhostShapeList; }
    void SetActive(bool active) override;
    void SetPosition(const qCVec3& position) override;
    void SetTransform(const qCMatrix4& transform) override;
    void GetTransform(qCMatrix4& out) const override { out = m_oChildren.GetPlacement().m_mTransform; }
    void RefreshAabb() override {}
    void SetScale(const qCVec3& scale) override;
    void SetFriction(f32 friction) override;
    f32 GetFriction() const override;
    void SetRestitution(f32 restitution) override;
    f32 GetRestitution() const override;
    // None: the list is many library objects.
    btCollisionObject* GetCollisionObject() const override { return nullptr; }
    const qC3dShapeList* GetShapeList() const override;
    // Children released (shapes back to the cache), then built for the set. Refused (logged)
    // without a cache.
    void SetShapeList(qSPhysicShapeSet* shapes) override;

    void SetShapeCache(qCBulletShapeCache* cache) { m_oChildren.SetCache(cache); }
    qSPhysicShapeSet* GetShapeSet() const { return m_oChildren.GetShapeSet(); }
    u32 GetChildCount() const { return m_oChildren.GetCount(); }
    btPairCachingGhostObject* GetChild(u32 i) const { return m_oChildren.Get(i); }
    // The contacts of every child in order; the vector is emptied first.
    void GetContacts(qCTVector<qSGhostContact>& out);

private:
    btDiscreteDynamicsWorld* ActiveLibraryWorld();

    qCTBulletShapeListChildren<btPairCachingGhostObject> m_oChildren;
};

// The contacts of any ghost; false (and an empty vector) for other objects.
bool GetGhostContacts(qIPhysicObject* ghost, qCTVector<qSGhostContact>& out);
